-- Delegates, drivers, their devices and routes. The visit tables come with a migration step.

CREATE TABLE del_group (
    ID         INT NOT NULL AUTO_INCREMENT,
    ID_PARENT  INT NOT NULL DEFAULT 0,
    Group_Name VARCHAR(200) NOT NULL DEFAULT '',
    group_code VARCHAR(100) NOT NULL DEFAULT '',
    PRIMARY KEY (ID)
) ENGINE = InnoDB COMMENT = 'The tree of delegate groups';

CREATE TABLE delegate (
    del_ID              INT NOT NULL AUTO_INCREMENT,
    del_brid            INT NOT NULL DEFAULT 0,
    del_uuid            VARCHAR(50) NOT NULL DEFAULT '',
    del_Name            VARCHAR(200) NOT NULL DEFAULT '',
    del_EName           VARCHAR(200) NOT NULL DEFAULT '',
    del_Acc_ID          INT NOT NULL DEFAULT 0,
    Del_Pers            DECIMAL(28,10) NOT NULL DEFAULT 0,
    Del_UserId          INT NOT NULL DEFAULT 0,
    per_level           INT NOT NULL DEFAULT 0,
    Del_IsSupervisor    CHAR(1) NOT NULL DEFAULT 'N',
    del_CreditBilllimit DECIMAL(28,10) NOT NULL DEFAULT 0,
    Del_Barcode         VARCHAR(100) NOT NULL DEFAULT '',
    del_IsActive        CHAR(1) NOT NULL DEFAULT 'Y',
    del_TEL             VARCHAR(100) NOT NULL DEFAULT '',
    del_Mobile          VARCHAR(100) NOT NULL DEFAULT '',
    del_group_id        INT NOT NULL DEFAULT 0,
    Del_Cur_id          INT NOT NULL DEFAULT 1,
    PRIMARY KEY (del_ID),
    KEY (Del_UserId),
    KEY (del_Acc_ID),
    KEY (del_uuid)
) ENGINE = InnoDB COMMENT = 'Delegates';

CREATE TABLE supervisor_dels (
    Sup_Id                INT NOT NULL DEFAULT 0,
    del_id                INT NOT NULL DEFAULT 0,
    supervisor_dels_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (supervisor_dels_rowid),
    KEY (Sup_Id),
    KEY (del_id)
) ENGINE = InnoDB COMMENT = 'The delegates under a supervisor';

CREATE TABLE delegateper (
    id      INT NOT NULL AUTO_INCREMENT,
    MatType INT NOT NULL DEFAULT 0,
    matid   INT NOT NULL DEFAULT 0,
    delId   INT NOT NULL DEFAULT 0,
    perVal  DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    KEY (delId),
    KEY (matid)
) ENGINE = InnoDB COMMENT = 'Commission of a delegate on a material or class';

CREATE TABLE delcolper (
    dcp_id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (dcp_id)
) ENGINE = InnoDB COMMENT = 'Commission on collections';

CREATE TABLE del_target (
    ID                      INT NOT NULL AUTO_INCREMENT,
    del_target_name         VARCHAR(200) NOT NULL DEFAULT '',
    del_id                  INT NOT NULL DEFAULT 0,
    IS_Del                  CHAR(1) NOT NULL DEFAULT 'N',
    del_target_count        INT NOT NULL DEFAULT 0,
    del_target_datetype     INT NOT NULL DEFAULT 0,
    del_accumulativePercent CHAR(1) NOT NULL DEFAULT 'N',
    del_target_sdate        DATE NULL,
    del_target_edate        DATE NULL,
    PRIMARY KEY (ID),
    KEY (del_id)
) ENGINE = InnoDB COMMENT = 'Sales targets of a delegate or group';

CREATE TABLE del_target_detail (
    id                INT NOT NULL AUTO_INCREMENT,
    del_target_id     INT NOT NULL DEFAULT 0,
    mat_type          INT NOT NULL DEFAULT 0,
    mat_id            INT NOT NULL DEFAULT 0,
    target_type       VARCHAR(100) NOT NULL DEFAULT '',
    minimum_target    DECIMAL(28,10) NOT NULL DEFAULT 0,
    maximum_target    DECIMAL(28,10) NOT NULL DEFAULT 0,
    commision_perc    DECIMAL(28,10) NOT NULL DEFAULT 0,
    commision_perunit DECIMAL(28,10) NOT NULL DEFAULT 0,
    commision_val     DECIMAL(28,10) NOT NULL DEFAULT 0,
    acc_id            INT NOT NULL DEFAULT 0,
    cc_id             INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    KEY (del_target_id)
) ENGINE = InnoDB COMMENT = 'Brackets and commissions of a delegate target';

CREATE TABLE driver (
    driver_id       INT NOT NULL AUTO_INCREMENT,
    driver_brid     INT NOT NULL DEFAULT 0,
    driver_name     VARCHAR(200) NOT NULL DEFAULT '',
    driver_ename    VARCHAR(200) NOT NULL DEFAULT '',
    driver_group_id INT NOT NULL DEFAULT 0,
    driver_Acc_ID   INT NOT NULL DEFAULT 0,
    driver_Cur_id   INT NOT NULL DEFAULT 1,
    PRIMARY KEY (driver_id)
) ENGINE = InnoDB COMMENT = 'Drivers';

CREATE TABLE driver_target (
    ID                         INT NOT NULL AUTO_INCREMENT,
    driver_target_name         VARCHAR(200) NOT NULL DEFAULT '',
    driver_id                  INT NOT NULL DEFAULT 0,
    IS_Driver                  CHAR(1) NOT NULL DEFAULT 'N',
    driver_target_count        INT NOT NULL DEFAULT 0,
    driver_target_datetype     INT NOT NULL DEFAULT 0,
    driver_accumulativePercent CHAR(1) NOT NULL DEFAULT 'N',
    driver_target_sdate        DATE NULL,
    driver_target_edate        DATE NULL,
    PRIMARY KEY (ID),
    KEY (driver_id)
) ENGINE = InnoDB COMMENT = 'Targets of a driver or group';

CREATE TABLE driver_target_detail (
    id                INT NOT NULL AUTO_INCREMENT,
    driver_target_id  INT NOT NULL DEFAULT 0,
    mat_type          INT NOT NULL DEFAULT 0,
    mat_id            INT NOT NULL DEFAULT 0,
    target_type       VARCHAR(100) NOT NULL DEFAULT '',
    minimum_target    DECIMAL(28,10) NOT NULL DEFAULT 0,
    maximum_target    DECIMAL(28,10) NOT NULL DEFAULT 0,
    commision_perc    DECIMAL(28,10) NOT NULL DEFAULT 0,
    commision_perunit DECIMAL(28,10) NOT NULL DEFAULT 0,
    commision_val     DECIMAL(28,10) NOT NULL DEFAULT 0,
    acc_id            INT NOT NULL DEFAULT 0,
    cc_id             INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    KEY (driver_target_id)
) ENGINE = InnoDB COMMENT = 'Brackets and commissions of a driver target';

CREATE TABLE area_delivery_prices (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Delivery prices by area';

CREATE TABLE tbl_pockets (
    id                 INT NOT NULL AUTO_INCREMENT,
    pocket_id          VARCHAR(100) NOT NULL DEFAULT '',
    pocket_name        VARCHAR(200) NOT NULL DEFAULT '',
    bill_type_id       INT NOT NULL DEFAULT 0,
    return_type_id     INT NOT NULL DEFAULT 0,
    voucher_id         INT NOT NULL DEFAULT 0,
    driver_id          INT NOT NULL DEFAULT 0,
    transfer_id        INT NOT NULL DEFAULT 0,
    client_groups      MEDIUMTEXT NOT NULL DEFAULT (''),
    mat_groups         MEDIUMTEXT NOT NULL DEFAULT (''),
    mat_list           MEDIUMTEXT NOT NULL DEFAULT (''),
    regions_lst        MEDIUMTEXT NOT NULL DEFAULT (''),
    polygons_lst       MEDIUMTEXT NOT NULL DEFAULT (''),
    export_mat         CHAR(1) NOT NULL DEFAULT 'N',
    export_cust        CHAR(1) NOT NULL DEFAULT 'N',
    export_users       CHAR(1) NOT NULL DEFAULT 'N',
    export_logo        CHAR(1) NOT NULL DEFAULT 'N',
    export_options     CHAR(1) NOT NULL DEFAULT 'N',
    stor_id            INT NOT NULL DEFAULT 0,
    export_resons      CHAR(1) NOT NULL DEFAULT 'N',
    active_schedule    CHAR(1) NOT NULL DEFAULT 'N',
    foreDelway         CHAR(1) NOT NULL DEFAULT 'N',
    pocket_Price       INT NOT NULL DEFAULT 0,
    lastimpbillid      INT NOT NULL DEFAULT 0,
    lastimpvoucherid   INT NOT NULL DEFAULT 0,
    lastimplogid       INT NOT NULL DEFAULT 0,
    syncfileid         INT NOT NULL DEFAULT 0,
    export_clientstat  CHAR(1) NOT NULL DEFAULT 'N',
    OrderDev           CHAR(1) NOT NULL DEFAULT 'N',
    bill_types         MEDIUMTEXT NOT NULL DEFAULT (''),
    bond_types         MEDIUMTEXT NOT NULL DEFAULT (''),
    papernote_types    MEDIUMTEXT NOT NULL DEFAULT (''),
    cash_acc_id        INT NOT NULL DEFAULT 0,
    custpayments_types MEDIUMTEXT NOT NULL DEFAULT (''),
    pocket_type        INT NOT NULL DEFAULT 0,
    pocket_uuid        VARCHAR(50) NOT NULL DEFAULT '',
    PRIMARY KEY (id),
    KEY (pocket_id)
) ENGINE = InnoDB COMMENT = 'Field devices; pocket_id is the name of the computer';

CREATE TABLE tbl_pocket_options (
    option_id    INT NOT NULL AUTO_INCREMENT,
    option_code  INT NOT NULL DEFAULT 0,
    option_value MEDIUMTEXT NOT NULL DEFAULT (''),
    PRIMARY KEY (option_id),
    KEY (option_code)
) ENGINE = InnoDB COMMENT = 'Options of the field devices';

CREATE TABLE tbl_delways (
    id              INT NOT NULL AUTO_INCREMENT,
    dev_id          INT NOT NULL DEFAULT 0,
    mdate           DATE NOT NULL DEFAULT '1899-12-30',
    edate           DATE NULL,
    user_id         INT NOT NULL DEFAULT 0,
    repeatationmode INT NOT NULL DEFAULT 0,
    repcount        INT NOT NULL DEFAULT 0,
    repdayes        VARCHAR(10) NOT NULL DEFAULT '1111111',
    delway_name     VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (id),
    KEY (dev_id)
) ENGINE = InnoDB COMMENT = 'Routes of a device';

CREATE TABLE tbl_delwaysdet (
    id                 INT NOT NULL AUTO_INCREMENT,
    delways_id         INT NOT NULL DEFAULT 0,
    delwaysdet_orgin   INT NOT NULL DEFAULT 0,
    delwaysdet_orginid INT NOT NULL DEFAULT 0,
    repdayesids        VARCHAR(1000) NOT NULL DEFAULT '',
    PRIMARY KEY (id),
    KEY (delways_id)
) ENGINE = InnoDB COMMENT = 'Stops of a route, in visiting order';
