-- A document that the change log leaves out, such as a voucher of another kind than the ordinary one, leaves its uuid
-- here when it is deleted, in the delete's transaction: a save of it made again after its outcome was not known then
-- learns that it was stored and deleted since, and does not store it anew.
CREATE TABLE IF NOT EXISTS deleted_documents (
    dd_origin INT NOT NULL,
    dd_uuid   VARCHAR(50) NOT NULL,
    PRIMARY KEY (dd_origin, dd_uuid)
) ENGINE = InnoDB COMMENT = 'Deleted documents that the change log leaves out, by their kind (tran_orgin) and uuid';
