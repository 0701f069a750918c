-- Videos as bytes, read in pieces: the size beside them, so that a page or a range needs no
-- byte of the video, and the bytes last in the row, so that reading the size never reaches
-- them. PostgreSQL keeps them uncompressed (a video does not compress), so a piece reads
-- only its own part of the value. The old rows are decoded from base64 by the step's code
-- (videosToBytes in migrations.cpp), which then drops score_videos_base64.
ALTER TABLE score_videos RENAME TO score_videos_base64;
ALTER INDEX score_videos_pkey RENAME TO score_videos_base64_pkey;
CREATE TABLE score_videos (
    score_id BIGINT PRIMARY KEY REFERENCES scores (id),
    -- 0: a video that could not be made
    size BIGINT NOT NULL,
    rendered_at BIGINT NOT NULL,
    data BYTEA NOT NULL);
ALTER TABLE score_videos ALTER COLUMN data SET STORAGE EXTERNAL;
CREATE TRIGGER videos_stored AFTER INSERT ON score_videos FOR EACH ROW WHEN (NEW.size > 0)
    EXECUTE FUNCTION list_changed();
-- A video of a score no longer an account's best is deleted.
CREATE TRIGGER videos_deleted AFTER DELETE ON score_videos FOR EACH ROW WHEN (OLD.size > 0)
    EXECUTE FUNCTION list_changed();
