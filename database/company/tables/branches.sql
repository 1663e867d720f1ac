-- Branches and replication between sites.

CREATE TABLE comp_branchs (
    br_id        INT NOT NULL AUTO_INCREMENT,
    br_fatherid  INT NOT NULL DEFAULT 0,
    br_uuid      VARCHAR(50) NOT NULL DEFAULT '',
    br_name      VARCHAR(200) NOT NULL DEFAULT '',
    br_latinname VARCHAR(200) NOT NULL DEFAULT '',
    br_code      VARCHAR(100) NOT NULL DEFAULT '',
    br_sotre     MEDIUMTEXT NOT NULL DEFAULT (''),
    br_cc        INT NOT NULL DEFAULT 0,
    br_bills     MEDIUMTEXT NOT NULL DEFAULT (''),
    br_bonds     MEDIUMTEXT NOT NULL DEFAULT (''),
    br_pos       MEDIUMTEXT NOT NULL DEFAULT (''),
    br_orders    MEDIUMTEXT NOT NULL DEFAULT (''),
    br_Pn        MEDIUMTEXT NOT NULL DEFAULT (''),
    br_fbalance  INT NOT NULL DEFAULT 0,
    br_fwings    INT NOT NULL DEFAULT 0,
    br_fmot      INT NOT NULL DEFAULT 0,
    br_femp      INT NOT NULL DEFAULT 0,
    br_mat       MEDIUMTEXT NOT NULL DEFAULT (''),
    br_Class     MEDIUMTEXT NOT NULL DEFAULT (''),
    br_curid     INT NOT NULL DEFAULT 1,
    br_cashacc   INT NOT NULL DEFAULT 0,
    br_currentid INT NOT NULL DEFAULT 0,
    per_level    INT NOT NULL DEFAULT 0,
    PRIMARY KEY (br_id),
    KEY (br_fatherid)
) ENGINE = InnoDB COMMENT = 'The tree of branches; row 0 is the main branch, and type lists hold ids in double quotes';

CREATE TABLE sync (
    sync_id                INT NOT NULL AUTO_INCREMENT,
    sync_name              VARCHAR(200) NOT NULL DEFAULT '',
    sync_uuid              VARCHAR(50) NOT NULL DEFAULT '',
    sync_syncserverid      INT NOT NULL DEFAULT 0,
    sync_expbills          MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_expbn             MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_exporders         MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_exppr             MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_exppns            MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_impbills          MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_impbn             MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_imporders         MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_imppr             MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_imppns            MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_ExpTbls           MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_ImpTbls           MEDIUMTEXT NOT NULL DEFAULT (''),
    sync_Expstrbalance     CHAR(1) NOT NULL DEFAULT 'N',
    sync_syncperiod        INT NOT NULL DEFAULT 0,
    sync_syncStorbalperiod INT NOT NULL DEFAULT 0,
    sync_locksyncb4date    DATETIME NULL,
    sync_syncedit          CHAR(1) NOT NULL DEFAULT 'N',
    sync_syncdel           CHAR(1) NOT NULL DEFAULT 'N',
    sync_syncactivity      CHAR(1) NOT NULL DEFAULT 'N',
    sync_Brid              INT NOT NULL DEFAULT 0,
    sync_plugins           MEDIUMTEXT NOT NULL DEFAULT (''),
    PRIMARY KEY (sync_id)
) ENGINE = InnoDB COMMENT = 'Sites that this one exchanges data with; row 1 is the main server';

CREATE TABLE replication_servers (
    repserv_id   INT NOT NULL AUTO_INCREMENT,
    repserv_name VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (repserv_id)
) ENGINE = InnoDB COMMENT = 'Replication servers';

CREATE TABLE transactions_log (
    trlg_id         INT NOT NULL AUTO_INCREMENT,
    tran_id         INT NOT NULL DEFAULT 0,
    tran_uuid       VARCHAR(50) NOT NULL DEFAULT '',
    tran_user_id    INT NOT NULL DEFAULT 0,
    tran_datetime   DATETIME NOT NULL DEFAULT '1899-12-30',
    tran_orgin      INT NOT NULL DEFAULT 0,
    tran_orgin_type INT NOT NULL DEFAULT 0,
    tran_type       INT NOT NULL DEFAULT 0,
    trlg_uuid       VARCHAR(50) NOT NULL DEFAULT '',
    tran_isactive   CHAR(1) NOT NULL DEFAULT 'Y',
    PRIMARY KEY (trlg_id),
    KEY (tran_orgin, tran_id),
    KEY (tran_uuid),
    KEY (trlg_uuid),
    KEY (tran_datetime)
) ENGINE = InnoDB COMMENT = 'Changes waiting to be carried to other sites';
