-- The registry of the companies on this server.

CREATE TABLE company (
    Comp_Id          INT NOT NULL AUTO_INCREMENT,
    Comp_DataBase    VARCHAR(64) NOT NULL DEFAULT '',
    Comp_Name        VARCHAR(200) NOT NULL DEFAULT '',
    Comp_Owner       VARCHAR(100) NOT NULL DEFAULT '',
    Comp_Work        VARCHAR(100) NOT NULL DEFAULT '',
    Comp_Tel1        VARCHAR(100) NOT NULL DEFAULT '',
    Comp_Tel2        VARCHAR(100) NOT NULL DEFAULT '',
    Com_Mob          VARCHAR(100) NOT NULL DEFAULT '',
    Comp_Box         VARCHAR(100) NOT NULL DEFAULT '',
    Comp_Fax         VARCHAR(100) NOT NULL DEFAULT '',
    Comp_Add         VARCHAR(255) NOT NULL DEFAULT '',
    Comp_Notes       VARCHAR(512) NOT NULL DEFAULT '',
    Comp_Email       VARCHAR(100) NOT NULL DEFAULT '',
    Comp_WebSite     VARCHAR(100) NOT NULL DEFAULT '',
    comp_cr          VARCHAR(100) NOT NULL DEFAULT '',
    comp_ir          VARCHAR(100) NOT NULL DEFAULT '',
    comp_alias_name  VARCHAR(200) NOT NULL DEFAULT '',
    comp_sort_num    INT NOT NULL DEFAULT 0,
    comp_create_date DATETIME NOT NULL DEFAULT '1899-12-30',
    comp_begin_date  DATE NOT NULL DEFAULT '1899-12-30',
    comp_end_date    DATE NOT NULL DEFAULT '1899-12-30',
    comp_type        VARCHAR(100) NOT NULL DEFAULT '',
    comp_AlternateDb CHAR(1) NOT NULL DEFAULT 'N',
    comp_RepDb       CHAR(1) NOT NULL DEFAULT 'N',
    PRIMARY KEY (Comp_Id)
) ENGINE = InnoDB COMMENT = 'Companies and their databases';

CREATE TABLE company_backup (
    Comp_id              INT NOT NULL DEFAULT 0,
    backup_name          VARCHAR(512) NOT NULL DEFAULT '',
    backup_path          VARCHAR(512) NOT NULL DEFAULT '',
    backup_date          DATE NOT NULL DEFAULT '1899-12-30',
    backup_time          TIME NOT NULL DEFAULT '00:00:00',
    backup_notice        VARCHAR(255) NOT NULL DEFAULT '',
    company_backup_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (company_backup_rowid),
    KEY (Comp_id)
) ENGINE = InnoDB COMMENT = 'Backups that were taken; they outlive their company';

CREATE TABLE company_options (
    op_Var   VARCHAR(100) NOT NULL DEFAULT '',
    OP_Value MEDIUMTEXT NOT NULL DEFAULT (''),
    PRIMARY KEY (op_Var)
) ENGINE = InnoDB COMMENT = 'Options of the whole installation; keys are in lower case';
