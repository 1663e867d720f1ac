-- The books' lock counts its holders: a lock that writes its row is one that every node of a cluster certifies, so
-- that two documents saved through two nodes cannot both take the same number. A table that has the column already is
-- left alone, in a form that both servers accept.
DROP PROCEDURE IF EXISTS step_count_books_lock;
DELIMITER $$
CREATE PROCEDURE step_count_books_lock()
BEGIN
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                   WHERE table_schema = database() AND table_name = 'books_lock'
                         AND column_name = 'books_lock_writes') THEN
        ALTER TABLE books_lock ADD COLUMN books_lock_writes BIGINT NOT NULL DEFAULT 0;
    END IF;
END$$
DELIMITER ;
CALL step_count_books_lock();
DROP PROCEDURE step_count_books_lock;
