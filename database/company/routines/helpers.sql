-- Small services that the other routines share.
--
-- Conventions of this folder: parameters begin with p_, local variables with v_, and the session variables that carry
-- values into and out of dynamic SQL with @acc_. No routine commits, and none here emits a result set.

DELIMITER $$

-- A table or column name, safe to put into dynamic SQL. "database.table" is quoted part by part.
DROP FUNCTION IF EXISTS acc_QuoteName$$
CREATE FUNCTION acc_QuoteName(p_name VARCHAR(200)) RETURNS VARCHAR(210)
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_name VARCHAR(200) DEFAULT TRIM(REPLACE(IFNULL(p_name, ''), '`', ''));

    IF v_name NOT REGEXP '^[^.]+([.][^.]+)?$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Not a table or column name';
    END IF;
    RETURN CONCAT('`', REPLACE(v_name, '.', '`.`'), '`');
END$$

-- Runs one statement that another routine has put together.
DROP PROCEDURE IF EXISTS acc_Run$$
CREATE PROCEDURE acc_Run(p_statement LONGTEXT)
BEGIN
    SET @acc_statement = p_statement;
    PREPARE acc_statement FROM @acc_statement;
    EXECUTE acc_statement;
    DEALLOCATE PREPARE acc_statement;
END$$

-- Takes the company's one write lock, and holds it until the caller's transaction ends. Whatever takes a number or
-- changes a balance calls it first. Nearly every document touches the top accounts, so finer locks would gain little,
-- and two documents could take them in opposite orders. Connections read committed rows, so whoever holds the lock
-- sees all that the previous holder wrote. The row is written, not only locked: a cluster carries to its other nodes
-- only the rows that a transaction changes, so of two holders on two nodes the first to commit wins, and the other is
-- undone and saves again. While another session's claim holds (acc_ClaimBooks), the transaction is refused as one that
-- met a conflict, at once: a session that waited here would hold the locks it has, and a node could not apply the
-- claimant's save past it.
DROP PROCEDURE IF EXISTS acc_LockBooks$$
CREATE PROCEDURE acc_LockBooks()
BEGIN
    -- The claimant's own claim has done its work once it holds the lock. The claim is read after the write: read
    -- first, the row was locked for reading in a routine, and two sessions that then both wrote it deadlocked.
    INSERT INTO books_lock (lock_id, books_lock_writes) VALUES (1, 1)
    ON DUPLICATE KEY UPDATE books_lock_writes = books_lock_writes + 1,
                            books_claim_until = IF(books_claim = @acc_books_claim, NULL, books_claim_until),
                            books_claim = IF(books_claim = @acc_books_claim, NULL, books_claim);
    IF EXISTS (SELECT 1 FROM books_lock
               WHERE lock_id = 1 AND books_claim IS NOT NULL AND books_claim_until > UTC_TIMESTAMP(6)) THEN
        SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213,
            MESSAGE_TEXT = 'The books are claimed for a save that has waited longer';
    END IF;
END$$

-- Claims the books' lock for this session's next save, unless another session's claim holds: a save that has lost to
-- others again and again through the nodes of a cluster goes first then, and the others try again after it. The claim
-- is written at once, on its own, so that every node sees it, and it undoes the saves that hold the lock on the other
-- nodes; it lasts two seconds, or until the claimant takes the lock. Called outside a transaction; whether the claim
-- is this session's is read from books_lock after it.
DROP PROCEDURE IF EXISTS acc_ClaimBooks$$
CREATE PROCEDURE acc_ClaimBooks(p_claim VARCHAR(36))
BEGIN
    SET @acc_books_claim = p_claim;
    UPDATE books_lock SET books_claim = p_claim, books_claim_until = UTC_TIMESTAMP(6) + INTERVAL 2 SECOND
    WHERE lock_id = 1 AND (books_claim IS NULL OR books_claim = p_claim OR books_claim_until <= UTC_TIMESTAMP(6));
END$$

-- Gives a claim back, if it still holds: its save went another way.
DROP PROCEDURE IF EXISTS acc_ReleaseBooks$$
CREATE PROCEDURE acc_ReleaseBooks(p_claim VARCHAR(36))
BEGIN
    SET @acc_books_claim = NULL;
    UPDATE books_lock SET books_claim = NULL, books_claim_until = NULL WHERE lock_id = 1 AND books_claim = p_claim;
END$$

-- The uuid to store for a record: the given one, else the stored one, else a new one. Writers send "getnewuuid" or an
-- empty text when they have none.
DROP FUNCTION IF EXISTS acc_UuidOf$$
CREATE FUNCTION acc_UuidOf(p_given TEXT, p_stored TEXT) RETURNS VARCHAR(255)
    NOT DETERMINISTIC NO SQL
BEGIN
    IF IFNULL(p_given, '') NOT IN ('', 'getnewuuid') THEN
        RETURN p_given;
    ELSEIF p_stored <> '' THEN
        RETURN p_stored;
    END IF;
    RETURN UUID();
END$$

-- Whether a comma list holds an id. The list's ids may stand in double quotes.
DROP FUNCTION IF EXISTS acc_ListHas$$
CREATE FUNCTION acc_ListHas(p_list LONGTEXT, p_id BIGINT) RETURNS BOOLEAN
    DETERMINISTIC NO SQL
BEGIN
    RETURN IFNULL(FIND_IN_SET(p_id, REPLACE(REPLACE(p_list, '"', ''), ' ', '')), 0) > 0;
END$$

DELIMITER ;
