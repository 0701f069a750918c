-- A number that grows whenever anything the best-score lists show changes, so each portal
-- process knows when its copy of a list is out of date. Triggers keep it, so every writer
-- counts, the operator's commands and other processes included; adding a flagged score
-- changes no list and does not count.
CREATE TABLE list_version (version BIGINT NOT NULL);
INSERT INTO list_version (version) VALUES (1);

CREATE TRIGGER scores_listed AFTER INSERT ON scores FOR EACH ROW WHEN NEW.state = 'listed'
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER scores_decided AFTER UPDATE ON scores FOR EACH ROW WHEN OLD.state = 'listed' OR NEW.state = 'listed'
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER scores_removed AFTER DELETE ON scores FOR EACH ROW WHEN OLD.state = 'listed'
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER accounts_shown AFTER UPDATE ON accounts FOR EACH ROW WHEN OLD.display_name <> NEW.display_name OR OLD.disabled <> NEW.disabled
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER competitions_added AFTER INSERT ON competitions FOR EACH ROW WHEN 1 = 1
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER competitions_changed AFTER UPDATE ON competitions FOR EACH ROW WHEN 1 = 1
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER competitions_removed AFTER DELETE ON competitions FOR EACH ROW WHEN 1 = 1
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER winners_added AFTER INSERT ON competition_winners FOR EACH ROW WHEN 1 = 1
    BEGIN UPDATE list_version SET version = version + 1; END;
CREATE TRIGGER winners_removed AFTER DELETE ON competition_winners FOR EACH ROW WHEN 1 = 1
    BEGIN UPDATE list_version SET version = version + 1; END;
