-- The columns that hold one of a fixed set of words take no other. A database holding a
-- word outside its set is not upgraded: init fails and says which constraint it broke.
ALTER TABLE scores ADD CONSTRAINT scores_state_check
    CHECK (state IN ('listed', 'flagged', 'rejected'));
ALTER TABLE score_records ADD CONSTRAINT score_records_replay_state_check
    CHECK (replay_state IN ('pending', 'running', 'verified', 'failed'));
ALTER TABLE tokens ADD CONSTRAINT tokens_purpose_check
    CHECK (purpose IN ('confirm', 'reset', 'operator'));
-- '' for a mail written already
ALTER TABLE outbox ADD CONSTRAINT outbox_request_check
    CHECK (request IN ('', 'confirm', 'reset'));
