-- A competition's result, fixed once by `competition close`: the winners as they stood
-- then, so that a later decision on a score changes nothing.
ALTER TABLE competitions ADD COLUMN closed_at BIGINT;
CREATE TABLE competition_winners (
    competition_id BIGINT NOT NULL REFERENCES competitions (id),
    place BIGINT NOT NULL,
    account_id BIGINT NOT NULL REFERENCES accounts (id),
    score_id BIGINT NOT NULL REFERENCES scores (id),
    score BIGINT NOT NULL,
    submitted_at BIGINT NOT NULL,
    referrer TEXT NOT NULL,
    PRIMARY KEY (competition_id, place));

-- Every re-opening of a closed result, with the operator's reason.
CREATE TABLE competition_reopenings (
    id INTEGER PRIMARY KEY,
    competition_id BIGINT NOT NULL REFERENCES competitions (id),
    closed_at BIGINT NOT NULL,
    reopened_at BIGINT NOT NULL,
    reason TEXT NOT NULL);

-- Who has been told of a competition's result: each person once.
CREATE TABLE prize_mails (
    competition_id BIGINT NOT NULL REFERENCES competitions (id),
    -- the address folded for comparison
    recipient_key TEXT NOT NULL,
    sent_at BIGINT NOT NULL,
    PRIMARY KEY (competition_id, recipient_key));
