-- The books' lock counts its holders: a lock that writes its row is one that every node of a cluster certifies, so
-- that two documents saved through two nodes cannot both take the same number. Run twice, the column is there already.
ALTER TABLE books_lock ADD COLUMN books_lock_writes BIGINT NOT NULL DEFAULT 0;
