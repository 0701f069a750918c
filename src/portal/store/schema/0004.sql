-- The game's input record of a submission, kept as sent (base64), and what its replay
-- found. A score without a row here came without a record.
CREATE TABLE score_records (
    score_id BIGINT PRIMARY KEY REFERENCES scores (id),
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    data TEXT NOT NULL,
    size BIGINT NOT NULL,
    digest TEXT NOT NULL,
    received_at BIGINT NOT NULL,
    replay_state TEXT NOT NULL,
    replay_reason TEXT NOT NULL DEFAULT '',
    fingerprint TEXT NOT NULL DEFAULT '',
    updates BIGINT NOT NULL DEFAULT 0,
    replay_score BIGINT NOT NULL DEFAULT 0,
    claimed_at BIGINT NOT NULL DEFAULT 0);
CREATE INDEX score_records_by_state ON score_records (replay_state, received_at);
CREATE INDEX score_records_by_fingerprint ON score_records (fingerprint);

-- A replayed game as video, rendered once and kept.
CREATE TABLE score_videos (
    score_id BIGINT PRIMARY KEY REFERENCES scores (id),
    data TEXT NOT NULL,
    rendered_at BIGINT NOT NULL);
