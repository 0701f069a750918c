-- A keyed digest of each accepted submission's body: a record that comes with the same
-- bytes belongs to it, with no second password check. Old scores get theirs when the game
-- sends the same submission again.
ALTER TABLE scores ADD COLUMN body_digest TEXT NOT NULL DEFAULT '';
CREATE INDEX scores_by_body_digest ON scores (body_digest);

-- A score takes a few distinct records, so that garbage attached first does not lock out
-- the game's own; each record has its own replay, and the course key of its game (empty
-- for a game nobody steered) finds copies by one lookup.
CREATE TABLE score_records_new (
    id INTEGER PRIMARY KEY,
    score_id BIGINT NOT NULL REFERENCES scores (id),
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    data TEXT NOT NULL,
    size BIGINT NOT NULL,
    digest TEXT NOT NULL,
    received_at BIGINT NOT NULL,
    replay_state TEXT NOT NULL,
    replay_reason TEXT NOT NULL DEFAULT '',
    fingerprint TEXT NOT NULL DEFAULT '',
    course_key TEXT NOT NULL DEFAULT '',
    updates BIGINT NOT NULL DEFAULT 0,
    replay_score BIGINT NOT NULL DEFAULT 0,
    claimed_at BIGINT NOT NULL DEFAULT 0,
    UNIQUE (score_id, digest));
INSERT INTO score_records_new (score_id, account_id, data, size, digest, received_at,
    replay_state, replay_reason, fingerprint, updates, replay_score, claimed_at)
    SELECT score_id, account_id, data, size, digest, received_at, replay_state,
    replay_reason, fingerprint, updates, replay_score, claimed_at
    FROM score_records ORDER BY score_id;
DROP TABLE score_records;
ALTER TABLE score_records_new RENAME TO score_records;
CREATE INDEX score_records_by_state ON score_records (replay_state, received_at);
CREATE INDEX score_records_by_course ON score_records (course_key);

-- The old fingerprints told copies by the truck's position, which flagged honest players
-- and missed copies: those verdicts are replayed again.
UPDATE score_records SET replay_state = 'pending' WHERE data <> '' AND
    (replay_state = 'verified' OR
    replay_reason LIKE 'the same game as another account''s score%');
