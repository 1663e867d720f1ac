CREATE TABLE IF NOT EXISTS info_print (
    info_print_id          INT NOT NULL AUTO_INCREMENT,
    info_print_val         MEDIUMTEXT NOT NULL DEFAULT (''),
    info_print_uuid        VARCHAR(50) NOT NULL DEFAULT '',
    info_print_compid      INT NOT NULL DEFAULT 0,
    info_print_adddt       DATETIME NOT NULL DEFAULT '1899-12-30',
    info_print_printdt     DATETIME NULL,
    info_print_printstat   INT NOT NULL DEFAULT 0,
    info_print_except      MEDIUMTEXT NOT NULL DEFAULT (''),
    info_print_billid      INT NOT NULL DEFAULT 0,
    info_print_userid      INT NOT NULL DEFAULT 0,
    info_print_garsonid    INT NOT NULL DEFAULT 0,
    info_print_tbid        INT NOT NULL DEFAULT 0,
    info_print_printername VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (info_print_id),
    UNIQUE KEY (info_print_uuid),
    KEY (info_print_compid, info_print_adddt)
) ENGINE = InnoDB COMMENT = 'Jobs of the kitchen print server';
