-- The accounts, their tokens, the registered builds, the competitions, the scores, the
-- rate limits' counts and the outbox.

CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    email TEXT NOT NULL,
    -- the address folded for comparison
    email_key TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    display_name TEXT NOT NULL,
    referrer TEXT NOT NULL DEFAULT '',
    confirmed BIGINT NOT NULL DEFAULT 0,
    disabled BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL);

-- Only a hash of each token is kept: a copy of the database opens no account.
CREATE TABLE tokens (
    token_hash TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    purpose TEXT NOT NULL,
    expires_at BIGINT NOT NULL,
    used_at BIGINT);

CREATE TABLE builds (
    id INTEGER PRIMARY KEY,
    checksum BIGINT NOT NULL,
    size BIGINT NOT NULL,
    label TEXT NOT NULL,
    added_at BIGINT NOT NULL,
    UNIQUE (checksum, size));

CREATE TABLE competitions (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    starts_at BIGINT NOT NULL,
    ends_at BIGINT NOT NULL);

-- Every fact a submission came with, as the game sent it (score negative when the game saw
-- its counters tampered with).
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
    state TEXT NOT NULL,
    flag_reason TEXT NOT NULL DEFAULT '',
    UNIQUE (account_id, score, play_time));
CREATE INDEX scores_by_state ON scores (state, submitted_at);

CREATE TABLE rate_limits (
    bucket TEXT NOT NULL,
    window_start BIGINT NOT NULL,
    hits BIGINT NOT NULL,
    PRIMARY KEY (bucket, window_start));

CREATE TABLE outbox (
    id INTEGER PRIMARY KEY,
    recipient TEXT NOT NULL,
    subject TEXT NOT NULL,
    body TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    sent_at BIGINT,
    failure TEXT NOT NULL DEFAULT '');
