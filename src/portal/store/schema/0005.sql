-- Where each account last logged in from: the owner's own addresses, which a flood of
-- wrong passwords from elsewhere does not slow down.
CREATE TABLE login_addresses (
    account_key TEXT NOT NULL,
    address TEXT NOT NULL,
    last_at BIGINT NOT NULL,
    PRIMARY KEY (account_key, address));

-- The outbox is the mail queue: a worker sends what is due and retries later.
ALTER TABLE outbox ADD COLUMN attempts BIGINT NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN next_attempt_at BIGINT NOT NULL DEFAULT 0;
-- A request for a mail that the worker writes, '' for a mail written already.
ALTER TABLE outbox ADD COLUMN request TEXT NOT NULL DEFAULT '';

-- Secrets the portal makes for itself at init (never built into the program).
CREATE TABLE portal_secrets (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL);
