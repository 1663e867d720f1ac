-- The books' lock can be claimed for one save that has lost to others again and again, as saves through the nodes of
-- a cluster do: while the claim holds, every other save waits for the claimant's, which then goes through alone. A
-- claim is a lease, so that one whose station stopped holds nobody up for long. A table that has the columns already
-- is left alone, in a form that both servers accept.
DROP PROCEDURE IF EXISTS step_claim_books_lock;
DELIMITER $$
CREATE PROCEDURE step_claim_books_lock()
BEGIN
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                   WHERE table_schema = database() AND table_name = 'books_lock'
                         AND column_name = 'books_claim') THEN
        ALTER TABLE books_lock ADD COLUMN books_claim VARCHAR(36) NULL,
                               ADD COLUMN books_claim_until DATETIME(6) NULL;
    END IF;
END$$
DELIMITER ;
CALL step_claim_books_lock();
DROP PROCEDURE step_claim_books_lock;
