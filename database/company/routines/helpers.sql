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
-- undone and saves again. A save that queued for the lock (acc_ClaimBooks) leaves the queue in the same transaction,
-- so that the next in the queue sees it gone only with all that it wrote. Nothing is refused here: the program waits
-- for the saves queued before it before it begins (a session that waited here would hold the locks it has, and a
-- node could not apply the queued save past it), and whoever did not wait simply holds the lock after them.
DROP PROCEDURE IF EXISTS acc_LockBooks$$
CREATE PROCEDURE acc_LockBooks()
BEGIN
    INSERT INTO books_lock (lock_id, books_lock_writes) VALUES (1, 1)
    ON DUPLICATE KEY UPDATE books_lock_writes = books_lock_writes + 1;
    IF @acc_books_claim IS NOT NULL THEN
        DELETE FROM books_queue WHERE queue_ticket = @acc_books_claim;
    END IF;
END$$

-- Now in UTC by the server's clock, also for a session that was told to stand at another moment (set timestamp).
DROP FUNCTION IF EXISTS acc_BooksNow$$
CREATE FUNCTION acc_BooksNow() RETURNS DATETIME(6)
    NOT DETERMINISTIC NO SQL
BEGIN
    RETURN COALESCE(CONVERT_TZ(SYSDATE(6), @@session.time_zone, '+00:00'), UTC_TIMESTAMP(6));
END$$

-- When a place in the books' queue that is taken or renewed then ends: two seconds later.
DROP FUNCTION IF EXISTS acc_BooksClaimEnd$$
CREATE FUNCTION acc_BooksClaimEnd(p_from DATETIME(6)) RETURNS DATETIME(6)
    DETERMINISTIC NO SQL
BEGIN
    RETURN p_from + INTERVAL 2 SECOND;
END$$

-- Whether a place in the books' queue that lasts until then holds: one that would end later than a place taken now was
-- written by a clock that is ahead, and is not believed. Queries that look at many places compare them with one
-- reading of acc_BooksNow and acc_BooksClaimEnd, and ask this of a place that seems to end too late by that reading:
-- it may have been renewed after it.
DROP FUNCTION IF EXISTS acc_BooksClaimHolds$$
CREATE FUNCTION acc_BooksClaimHolds(p_until DATETIME(6)) RETURNS BOOLEAN
    NOT DETERMINISTIC NO SQL
BEGIN
    DECLARE v_now DATETIME(6) DEFAULT acc_BooksNow();
    RETURN p_until > v_now AND p_until <= acc_BooksClaimEnd(v_now);
END$$

-- Queues this session for the books' lock, at the end of the queue, or renews its place where it holds one: the saves
-- queued before it go first, and the others wait for it. A place that ran out goes to the end: the others went on
-- without it, and one of them may be saving. Written at once, on its own, outside a transaction: the row is
-- this session's alone, so that the write undoes nobody's save on another node. Places that ended long ago go.
DROP PROCEDURE IF EXISTS acc_ClaimBooks$$
CREATE PROCEDURE acc_ClaimBooks(p_claim VARCHAR(36))
BEGIN
    DECLARE v_now DATETIME(6) DEFAULT acc_BooksNow();

    SET @acc_books_claim = p_claim;
    INSERT INTO books_queue (queue_ticket, queue_since, queue_until) VALUES (p_claim, v_now, acc_BooksClaimEnd(v_now))
    ON DUPLICATE KEY UPDATE queue_since = IF(acc_BooksClaimHolds(queue_until), queue_since, v_now),
                            queue_until = acc_BooksClaimEnd(v_now);
    IF RAND() < 0.01 THEN
        DELETE FROM books_queue WHERE queue_until < v_now - INTERVAL 1 MINUTE;
    END IF;
END$$

-- Leaves the books' queue: the save went another way, or is done.
DROP PROCEDURE IF EXISTS acc_ReleaseBooks$$
CREATE PROCEDURE acc_ReleaseBooks(p_claim VARCHAR(36))
BEGIN
    SET @acc_books_claim = NULL;
    DELETE FROM books_queue WHERE queue_ticket = p_claim;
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
