-- The chart of accounts, cost centres, budgets and currencies.

CREATE TABLE acc_account (
    Acc_Id        INT NOT NULL AUTO_INCREMENT,
    acc_code      VARCHAR(100) NOT NULL DEFAULT '',
    acc_name      VARCHAR(255) NOT NULL DEFAULT '',
    Acc_ename     VARCHAR(255) NOT NULL DEFAULT '',
    Acc_UId       INT NOT NULL DEFAULT 0,
    Acc_Type      INT NOT NULL DEFAULT 0,
    Acc_IsFreez   CHAR(1) NOT NULL DEFAULT 'N',
    acc_brid      INT NOT NULL DEFAULT 0,
    per_level     INT NOT NULL DEFAULT 0,
    Acc_FatherAcc INT NULL,
    acc_r_id      INT NOT NULL DEFAULT 0,
    acc_madeanBal DECIMAL(28,10) NOT NULL DEFAULT 0,
    acc_daenBal   DECIMAL(28,10) NOT NULL DEFAULT 0,
    Acc_FinalAcc  INT NOT NULL DEFAULT 0,
    Acc_Sons      INT NOT NULL DEFAULT 0,
    Acc_Balance   DECIMAL(28,10) NULL DEFAULT 0,
    Acc_CTime     DATETIME NULL,
    Cur_Id        INT NOT NULL DEFAULT 1,
    Acc_direct    INT NOT NULL DEFAULT 2,
    acc_alertdirc INT NOT NULL DEFAULT 2,
    acc_maxval    DECIMAL(28,10) NOT NULL DEFAULT 0,
    acc_vatper    DECIMAL(28,10) NOT NULL DEFAULT 0,
    acc_note      VARCHAR(512) NOT NULL DEFAULT '',
    acc_uuid      VARCHAR(50) NOT NULL DEFAULT '',
    acc_curlist   VARCHAR(255) NOT NULL DEFAULT '',
    acc_domain    VARCHAR(512) NULL DEFAULT '',
    PRIMARY KEY (Acc_Id),
    KEY (acc_code),
    KEY (acc_name),
    KEY (Acc_FatherAcc),
    KEY (Acc_FinalAcc),
    KEY (acc_domain),
    KEY (acc_uuid),
    KEY (Acc_Type, acc_r_id)
) ENGINE = InnoDB COMMENT = 'The chart of accounts, with running totals of the posted vouchers';

CREATE TABLE acc_sons (
    AccSon_Id   INT NOT NULL AUTO_INCREMENT,
    Acc_FId     INT NOT NULL DEFAULT 0,
    Acc_Id      INT NOT NULL DEFAULT 0,
    Acc_Per     DECIMAL(28,10) NOT NULL DEFAULT 0,
    acc_ccid    INT NOT NULL DEFAULT 0,
    accson_uuid VARCHAR(50) NOT NULL DEFAULT '',
    PRIMARY KEY (AccSon_Id),
    KEY (Acc_FId),
    KEY (Acc_Id)
) ENGINE = InnoDB COMMENT = 'Members and shares of collective and distributive accounts';

CREATE TABLE acc_costcenter (
    CC_Id         INT NOT NULL AUTO_INCREMENT,
    CC_Name       VARCHAR(200) NOT NULL DEFAULT '',
    CC_Note       VARCHAR(255) NOT NULL DEFAULT '',
    CC_Project_ID INT NOT NULL DEFAULT 0,
    CC_CTime      DATETIME NOT NULL DEFAULT '1899-12-30',
    CC_UId        INT NOT NULL DEFAULT 0,
    per_level     INT NOT NULL DEFAULT 0,
    cc_Fatherid   INT NOT NULL DEFAULT 0,
    cc_Code       VARCHAR(100) NOT NULL DEFAULT '',
    CC_eName      VARCHAR(200) NOT NULL DEFAULT '',
    cc_type       INT NOT NULL DEFAULT 0,
    cc_uuid       VARCHAR(50) NOT NULL DEFAULT '',
    cc_Sons       INT NOT NULL DEFAULT 0,
    PRIMARY KEY (CC_Id),
    KEY (cc_Fatherid),
    KEY (cc_Code),
    KEY (CC_Name),
    KEY (cc_uuid)
) ENGINE = InnoDB COMMENT = 'The tree of cost centres';

CREATE TABLE cc_sons (
    ccs_Id   INT NOT NULL AUTO_INCREMENT,
    ccs_FId  INT NOT NULL DEFAULT 0,
    ccs_ccId INT NOT NULL DEFAULT 0,
    ccs_Per  DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (ccs_Id),
    KEY (ccs_FId),
    KEY (ccs_ccId)
) ENGINE = InnoDB COMMENT = 'Members of collective cost centres';

CREATE TABLE cc_acc (
    cc_id        INT NOT NULL DEFAULT 0,
    Acc_Id       INT NOT NULL DEFAULT 0,
    Persent      DECIMAL(28,10) NOT NULL DEFAULT 0,
    cc_acc_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (cc_acc_rowid),
    KEY (Acc_Id)
) ENGINE = InnoDB COMMENT = 'How the postings of an account are shared among cost centres, in the order entered';

CREATE TABLE acc_periods (
    acper_id     INT NOT NULL AUTO_INCREMENT,
    acper_name   VARCHAR(200) NOT NULL DEFAULT '',
    acper_ename  VARCHAR(200) NOT NULL DEFAULT '',
    acper_sdate  DATE NOT NULL DEFAULT '1899-12-30',
    acper_esdate DATE NOT NULL DEFAULT '1899-12-30',
    PRIMARY KEY (acper_id)
) ENGINE = InnoDB AUTO_INCREMENT = 201 COMMENT = 'Named accounting periods; the ids up to 200 belong to the built-in ones';

CREATE TABLE acc_collation (
    acol_id    INT NOT NULL AUTO_INCREMENT,
    acol_name  VARCHAR(200) NOT NULL DEFAULT '',
    acol_ename VARCHAR(200) NOT NULL DEFAULT '',
    per_level  INT NOT NULL DEFAULT 0,
    PRIMARY KEY (acol_id)
) ENGINE = InnoDB COMMENT = 'Budgets';

CREATE TABLE acc_collation_det (
    acold_id      INT NOT NULL AUTO_INCREMENT,
    acold_acolid  INT NOT NULL DEFAULT 0,
    acold_accid   INT NULL,
    acold_ccid    INT NULL,
    acold_brid    INT NULL,
    acold_acperid INT NULL,
    acold_curid   INT NOT NULL DEFAULT 1,
    acold_Mval    DECIMAL(28,10) NOT NULL DEFAULT 0,
    acold_Dval    DECIMAL(28,10) NOT NULL DEFAULT 0,
    acold_note    VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (acold_id),
    KEY (acold_acolid),
    KEY (acold_accid)
) ENGINE = InnoDB COMMENT = 'Planned debit and credit of a budget by account, cost centre, branch and period';

CREATE TABLE currency (
    Cur_id           INT NOT NULL AUTO_INCREMENT,
    Cur_Code         VARCHAR(100) NOT NULL DEFAULT '',
    Cur_Name         VARCHAR(200) NOT NULL DEFAULT '',
    Cur_Equal        DECIMAL(28,14) NOT NULL DEFAULT 1,
    IsBasic          CHAR(1) NOT NULL DEFAULT 'N',
    Cur_Tafkit_Index VARCHAR(100) NOT NULL DEFAULT '',
    FracInPlural     VARCHAR(100) NOT NULL DEFAULT '',
    FracInsingle     VARCHAR(100) NOT NULL DEFAULT '',
    CurrInPlural     VARCHAR(100) NOT NULL DEFAULT '',
    CurrInsingle     VARCHAR(100) NOT NULL DEFAULT '',
    eFracInsingle    VARCHAR(100) NOT NULL DEFAULT '',
    eCurrInsingle    VARCHAR(100) NOT NULL DEFAULT '',
    Cur_Parts        VARCHAR(100) NOT NULL DEFAULT '',
    cur_origin       VARCHAR(100) NOT NULL DEFAULT '',
    cur_eorigin      VARCHAR(100) NOT NULL DEFAULT '',
    cur_defroundval  DECIMAL(28,10) NOT NULL DEFAULT 0,
    cur_uuid         VARCHAR(50) NOT NULL DEFAULT '',
    FracsInUnit      INT NOT NULL DEFAULT 0,
    PRIMARY KEY (Cur_id)
) ENGINE = InnoDB COMMENT = 'Currencies; row 1 is the basic one';

CREATE TABLE currency_bulletin (
    cb_curid                INT NOT NULL DEFAULT 0,
    cb_Sdate                DATE NULL,
    cb_Edate                DATE NULL,
    cb_CurEqaul             DECIMAL(28,14) NOT NULL DEFAULT 1,
    currency_bulletin_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (currency_bulletin_rowid),
    KEY (cb_curid, cb_Sdate)
) ENGINE = InnoDB COMMENT = 'Exchange rates by range of days; NULL is an open end, and the ranges of a currency never overlap';

CREATE TABLE taxes (
    U_ID        INT NOT NULL DEFAULT 0,
    Present     DECIMAL(28,10) NOT NULL DEFAULT 0,
    Money_From  DECIMAL(28,10) NOT NULL DEFAULT 0,
    Money_To    DECIMAL(28,10) NOT NULL DEFAULT 0,
    taxes_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (taxes_rowid)
) ENGINE = InnoDB COMMENT = 'Tax brackets';
