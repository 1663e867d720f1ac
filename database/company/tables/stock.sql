-- Stores and what lies in them.

CREATE TABLE storage (
    Storage_ID        INT NOT NULL AUTO_INCREMENT,
    Storage_father_ID INT NOT NULL DEFAULT 0,
    Storage_Name      VARCHAR(200) NOT NULL DEFAULT '',
    Storage_EName     VARCHAR(200) NOT NULL DEFAULT '',
    U_ID              INT NOT NULL DEFAULT 0,
    per_level         INT NOT NULL DEFAULT 0,
    storage_code      VARCHAR(100) NOT NULL DEFAULT '',
    Storage_Keeper    VARCHAR(100) NOT NULL DEFAULT '',
    storage_Sons      INT NOT NULL DEFAULT 0,
    Final_Acc         INT NOT NULL DEFAULT 0,
    PRIMARY KEY (Storage_ID),
    KEY (Storage_father_ID)
) ENGINE = InnoDB COMMENT = 'The tree of stores';

CREATE TABLE mat_balancing (
    id                INT NOT NULL AUTO_INCREMENT,
    mat_id            INT NOT NULL DEFAULT 0,
    storage_id        INT NOT NULL DEFAULT 0,
    mat_col           VARCHAR(255) NULL,
    mat_colorid       INT NOT NULL DEFAULT 0,
    mat_sizeid        INT NOT NULL DEFAULT 0,
    mat_Sourceid      INT NOT NULL DEFAULT 0,
    mat_percentid     INT NOT NULL DEFAULT 0,
    matbal_sn         VARCHAR(100) NOT NULL DEFAULT '',
    mat_cc            INT NOT NULL DEFAULT 0,
    mat_brid          INT NOT NULL DEFAULT 0,
    mat_lastcost      DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_amount        DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_inamount      DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_outamount     DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_intotalprice  DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_outtotalprice DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_totalprice    DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_statstic      DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    KEY (mat_id, storage_id),
    KEY (storage_id),
    KEY (matbal_sn)
) ENGINE = InnoDB COMMENT = 'Running stock of a material by store and specification, kept by the client';

CREATE TABLE mat_limits (
    ml_id       INT NOT NULL AUTO_INCREMENT,
    ml_matid    INT NOT NULL DEFAULT 0,
    ml_strid    INT NOT NULL DEFAULT 0,
    ml_minlimit DECIMAL(28,10) NOT NULL DEFAULT 0,
    ml_maxlimit DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (ml_id),
    KEY (ml_matid, ml_strid)
) ENGINE = InnoDB COMMENT = 'Least and greatest stock of a material; store -1 means all stores';
