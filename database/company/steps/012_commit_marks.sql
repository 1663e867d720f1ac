-- A save whose commit went unanswered, because the link or the node went down, may have been stored all the same.
-- Each connection that saves keeps one row here, which every save rewrites with a mark of its own inside the save's
-- transaction: whether the row holds the mark tells, on a new connection, whether the save was stored.
CREATE TABLE IF NOT EXISTS commit_marks (
    cm_owner CHAR(36) NOT NULL,
    cm_mark  CHAR(36) NOT NULL DEFAULT '',
    PRIMARY KEY (cm_owner)
) ENGINE = InnoDB COMMENT = 'The latest save of each connection, by which a save whose answer was lost is found';
