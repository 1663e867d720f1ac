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
-- undone and saves again.
DROP PROCEDURE IF EXISTS acc_LockBooks$$
CREATE PROCEDURE acc_LockBooks()
BEGIN
    INSERT INTO books_lock (lock_id, books_lock_writes) VALUES (1, 1)
    ON DUPLICATE KEY UPDATE books_lock_writes = books_lock_writes + 1;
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
