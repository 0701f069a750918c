-- Operators run the competition from the web pages as well as the commands.
ALTER TABLE accounts ADD COLUMN operator BIGINT NOT NULL DEFAULT 0;
-- When a player left: the row stays, emptied, for the winners it still holds.
ALTER TABLE accounts ADD COLUMN deleted_at BIGINT;
-- An operator's second factor (base32, '' for none) and the last code's step.
ALTER TABLE accounts ADD COLUMN totp_secret TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN totp_step BIGINT NOT NULL DEFAULT 0;
-- Every action taken on the operators' pages, with who took it. The operator's address is
-- copied, so the line still says who it was once the account is gone.
CREATE TABLE audit_log (
    id INTEGER PRIMARY KEY,
    at BIGINT NOT NULL,
    actor_id BIGINT NOT NULL,
    actor TEXT NOT NULL,
    action TEXT NOT NULL,
    subject TEXT NOT NULL,
    detail TEXT NOT NULL DEFAULT '');
-- The operator's decision on a score, with the reason the player is shown.
CREATE TABLE score_decisions (
    score_id BIGINT PRIMARY KEY REFERENCES scores (id),
    decision TEXT NOT NULL,
    reason TEXT NOT NULL,
    decided_by TEXT NOT NULL,
    decided_at BIGINT NOT NULL);
-- How many win a competition's prizes; ten, as the rules always said.
ALTER TABLE competitions ADD COLUMN winners BIGINT NOT NULL DEFAULT 10;
-- The texts a club makes its own; a missing row keeps the built-in text.
CREATE TABLE site_texts (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL);
-- The front page shows one of them, and every process reads them anew with it.
CREATE TRIGGER site_texts_added AFTER INSERT ON site_texts FOR EACH ROW WHEN 1 = 1
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER site_texts_removed AFTER DELETE ON site_texts FOR EACH ROW WHEN 1 = 1
    BEGIN UPDATE list_version SET version = version + 1; END;
-- The game's file as the portal offers it for download, the newest first; its bytes in
-- base64.
CREATE TABLE downloads (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    data TEXT NOT NULL,
    size BIGINT NOT NULL,
    sha256 TEXT NOT NULL,
    added_at BIGINT NOT NULL);
