-- Each account's listed scores of a period, for the standings.
CREATE INDEX scores_by_account ON scores (account_id, state, submitted_at);
