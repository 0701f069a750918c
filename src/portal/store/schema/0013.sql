-- The queues' one claim design: a worker holds a row until a time, and a row whose claim
-- expired is anyone's (see queue_claim.h). A replay running when this step runs has no
-- claim, so it waits again.
ALTER TABLE outbox ADD COLUMN claimed_until BIGINT NOT NULL DEFAULT 0;
ALTER TABLE score_records ADD COLUMN claimed_until BIGINT NOT NULL DEFAULT 0;
ALTER TABLE score_records DROP COLUMN claimed_at;
