-- The columns that hold one of a fixed set of words take no other. A database holding a
-- word outside its set is not upgraded: init fails and says which constraint it broke.
--
-- SQLite adds a CHECK only by making the table again. Each table's rows wait in a copy
-- while the table is dropped and made again under its own name, then return with their
-- ids; its indexes and triggers are made again after the rows, so that the copy counts no
-- change of the lists. Dropping scores orphans the rows that refer to it for a moment:
-- the foreign keys are checked at the end of the init instead, when every row is back.
PRAGMA defer_foreign_keys = ON;

CREATE TEMP TABLE scores_rows AS SELECT * FROM scores;
DROP TABLE scores;
CREATE TABLE scores (
    id INTEGER PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    score BIGINT NOT NULL,
    play_time BIGINT NOT NULL,
    speed_count BIGINT NOT NULL,
    processor TEXT NOT NULL,
    program_checksum BIGINT NOT NULL,
    program_size BIGINT NOT NULL,
    consistency_first BIGINT NOT NULL,
    consistency_second BIGINT NOT NULL,
    address TEXT NOT NULL,
    submitted_at BIGINT NOT NULL,
    state TEXT NOT NULL CONSTRAINT scores_state_check
        CHECK (state IN ('listed', 'flagged', 'rejected')),
    flag_reason TEXT NOT NULL DEFAULT '',
    body_digest TEXT NOT NULL DEFAULT '',
    UNIQUE (account_id, score, play_time));
INSERT INTO scores SELECT * FROM scores_rows;
DROP TABLE scores_rows;
CREATE INDEX scores_by_state ON scores (state, submitted_at);
CREATE INDEX scores_by_account ON scores (account_id, state, submitted_at);
CREATE INDEX scores_by_body_digest ON scores (body_digest);
CREATE INDEX scores_by_rank ON scores (state, score DESC, submitted_at, id);
CREATE TRIGGER scores_listed AFTER INSERT ON scores FOR EACH ROW WHEN NEW.state = 'listed'
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER scores_decided AFTER UPDATE ON scores FOR EACH ROW
    WHEN OLD.state = 'listed' OR NEW.state = 'listed'
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER scores_removed AFTER DELETE ON scores FOR EACH ROW WHEN OLD.state = 'listed'
    BEGIN UPDATE list_version SET version = version + 1; END;

CREATE TEMP TABLE score_records_rows AS SELECT * FROM score_records;
DROP TABLE score_records;
CREATE TABLE score_records (
    id INTEGER PRIMARY KEY,
    score_id BIGINT NOT NULL REFERENCES scores (id),
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    data TEXT NOT NULL,
    size BIGINT NOT NULL,
    digest TEXT NOT NULL,
    received_at BIGINT NOT NULL,
    replay_state TEXT NOT NULL CONSTRAINT score_records_replay_state_check
        CHECK (replay_state IN ('pending', 'running', 'verified', 'failed')),
    replay_reason TEXT NOT NULL DEFAULT '',
    fingerprint TEXT NOT NULL DEFAULT '',
    course_key TEXT NOT NULL DEFAULT '',
    updates BIGINT NOT NULL DEFAULT 0,
    replay_score BIGINT NOT NULL DEFAULT 0,
    claimed_until BIGINT NOT NULL DEFAULT 0,
    UNIQUE (score_id, digest));
INSERT INTO score_records SELECT * FROM score_records_rows;
DROP TABLE score_records_rows;
CREATE INDEX score_records_by_state ON score_records (replay_state, received_at);
CREATE INDEX score_records_by_course ON score_records (course_key);

CREATE TEMP TABLE tokens_rows AS SELECT * FROM tokens;
DROP TABLE tokens;
CREATE TABLE tokens (
    token_hash TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    purpose TEXT NOT NULL CONSTRAINT tokens_purpose_check
        CHECK (purpose IN ('confirm', 'reset', 'operator')),
    expires_at BIGINT NOT NULL,
    used_at BIGINT);
INSERT INTO tokens SELECT * FROM tokens_rows;
DROP TABLE tokens_rows;

CREATE TEMP TABLE outbox_rows AS SELECT * FROM outbox;
DROP TABLE outbox;
CREATE TABLE outbox (
    id INTEGER PRIMARY KEY,
    recipient TEXT NOT NULL,
    subject TEXT NOT NULL,
    body TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    sent_at BIGINT,
    failure TEXT NOT NULL DEFAULT '',
    attempts BIGINT NOT NULL DEFAULT 0,
    next_attempt_at BIGINT NOT NULL DEFAULT 0,
    -- '' for a mail written already
    request TEXT NOT NULL DEFAULT '' CONSTRAINT outbox_request_check
        CHECK (request IN ('', 'confirm', 'reset')),
    claimed_until BIGINT NOT NULL DEFAULT 0);
INSERT INTO outbox SELECT * FROM outbox_rows;
DROP TABLE outbox_rows;
