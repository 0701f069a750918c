-- The listed scores in the lists' order: the standings walk it from the top and stop once
-- they have their accounts, instead of ranking the whole period.
CREATE INDEX scores_by_rank ON scores (state, score DESC, submitted_at, id);
