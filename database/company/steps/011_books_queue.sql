-- Saves that wait for the books' lock through the nodes of a cluster queue for it, each with a row of its own: one that
-- waits writes only its own row, so that it undoes nobody's save, and the saves go in the order in which they came to
-- wait. A row is a lease, so that one whose station stopped holds nobody up for long. The columns of the claim that
-- books_lock holds stay for the stations of the release before, which still read them.
CREATE TABLE IF NOT EXISTS books_queue (
    queue_ticket VARCHAR(36) NOT NULL,
    queue_since  DATETIME(6) NOT NULL,
    queue_until  DATETIME(6) NOT NULL,
    PRIMARY KEY (queue_ticket),
    KEY queue_order (queue_since, queue_ticket)
) ENGINE = InnoDB COMMENT = 'The saves that wait for the books'' lock, in the order they came';
