-- Each change of an account's referrer with its time, so that a competition's winners name
-- the friend they had named when its period ended. An account without rows here has kept
-- its referrer since sign-up.
CREATE TABLE referrer_changes (
    id INTEGER PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    changed_at BIGINT NOT NULL,
    referrer TEXT NOT NULL);
CREATE INDEX referrer_changes_by_account ON referrer_changes (account_id, changed_at);
