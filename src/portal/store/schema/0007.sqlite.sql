-- The lists link the videos of the best games.
CREATE TRIGGER videos_added AFTER INSERT ON score_videos FOR EACH ROW WHEN NEW.data <> ''
    BEGIN UPDATE list_version SET version = version + 1; END;
