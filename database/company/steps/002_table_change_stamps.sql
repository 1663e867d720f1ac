CREATE TABLE IF NOT EXISTS table_change_stamps (
    tcs_table    VARCHAR(64) NOT NULL,
    tcs_changed  DATETIME NOT NULL DEFAULT '1899-12-30',
    tcs_checksum BIGINT NULL,
    PRIMARY KEY (tcs_table)
) ENGINE = InnoDB COMMENT = 'When each card table was last seen to change, and its checksum then; a server forgets the first when it restarts';
