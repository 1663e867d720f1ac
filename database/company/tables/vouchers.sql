-- Vouchers, their postings, and what settles what.

CREATE TABLE bond_type (
    bn_typeid                INT NOT NULL AUTO_INCREMENT,
    bn_name                  VARCHAR(100) NOT NULL DEFAULT '',
    bn_Ename                 VARCHAR(100) NOT NULL DEFAULT '',
    bn_defacc                INT NOT NULL DEFAULT 0,
    bn_cost4allacc           CHAR(1) NOT NULL DEFAULT 'N',
    bn_makebn4col            CHAR(1) NOT NULL DEFAULT 'N',
    bn_color1                VARCHAR(100) NOT NULL DEFAULT '',
    bn_color2                VARCHAR(100) NOT NULL DEFAULT '',
    bfooter                  VARCHAR(512) NOT NULL DEFAULT '',
    MenuName                 VARCHAR(200) NOT NULL DEFAULT '',
    MenuEName                VARCHAR(200) NOT NULL DEFAULT '',
    WorkAsGeneralBn          CHAR(1) NOT NULL DEFAULT 'N',
    WorkAsDailyBn            CHAR(1) NOT NULL DEFAULT 'N',
    bn_copycount             INT NOT NULL DEFAULT 0,
    bondType_order           INT NOT NULL DEFAULT 0,
    WorkAsbillpayment        CHAR(1) NOT NULL DEFAULT 'N',
    bn_defcurid              INT NOT NULL DEFAULT 0,
    bn_DefPerlevel           INT NOT NULL DEFAULT 0,
    bn_startbnid             BIGINT NOT NULL DEFAULT 1,
    bntype_uuid              VARCHAR(50) NOT NULL DEFAULT '',
    Bntype_Defcc             INT NOT NULL DEFAULT 0,
    Bntype_addclientdel      CHAR(1) NOT NULL DEFAULT 'N',
    Bntype_autopost          CHAR(1) NOT NULL DEFAULT 'Y',
    Bntype_customfields      MEDIUMTEXT NOT NULL DEFAULT (''),
    Bntype_io                INT NOT NULL DEFAULT 0,
    Bntype_EnforceRid        CHAR(1) NOT NULL DEFAULT 'N',
    Bntype_EnforceCC         CHAR(1) NOT NULL DEFAULT 'N',
    Bntype_WorkAsBeginningBn CHAR(1) NOT NULL DEFAULT 'N',
    Bntype_idformat          VARCHAR(100) NOT NULL DEFAULT '',
    Bntype_MultiPayments     CHAR(1) NOT NULL DEFAULT 'N',
    Bntype_MultiPaymentsAccs MEDIUMTEXT NOT NULL DEFAULT (''),
    WorkAsclientpayment      CHAR(1) NOT NULL DEFAULT 'N',
    bn_usevat                CHAR(1) NOT NULL DEFAULT 'N',
    bn_changevatper          CHAR(1) NOT NULL DEFAULT 'N',
    Bntype_ShowPN            CHAR(1) NOT NULL DEFAULT 'N',
    Bntype_Pntid             INT NOT NULL DEFAULT 0,
    bn_vat_Acc               INT NOT NULL DEFAULT 0,
    PRIMARY KEY (bn_typeid)
) ENGINE = InnoDB COMMENT = 'Voucher types; row 0 is the plain journal entry';

CREATE TABLE acc_bonds (
    Bn_Id        INT NOT NULL AUTO_INCREMENT,
    Bn_UserId    INT NOT NULL DEFAULT 0,
    Bn_Type      INT NOT NULL DEFAULT 0,
    Bn_OrginId   INT NOT NULL DEFAULT 0,
    Bn_Orgin2    INT NOT NULL DEFAULT 0,
    bn_extref1   INT NOT NULL DEFAULT 0,
    Bond_Type_ID INT NOT NULL DEFAULT 0,
    bn_Note      VARCHAR(512) NOT NULL DEFAULT '',
    bn_uuid      VARCHAR(50) NOT NULL DEFAULT '',
    Bn_Origin    BIGINT NOT NULL DEFAULT 0,
    bond_brid    INT NOT NULL DEFAULT 0,
    per_level    INT NOT NULL DEFAULT 0,
    bn_isposted  CHAR(1) NOT NULL DEFAULT 'N',
    Bn_Date      DATE NOT NULL DEFAULT '1899-12-30',
    Bn_CTime     DATETIME NULL,
    Cur_Id       INT NOT NULL DEFAULT 1,
    Cur_Equal    DECIMAL(28,14) NOT NULL DEFAULT 1,
    bond_r_id    VARCHAR(100) NOT NULL DEFAULT '',
    bn_series    BIGINT NOT NULL DEFAULT 0,
    bn_extref2   INT NOT NULL DEFAULT 0,
    PRIMARY KEY (Bn_Id),
    KEY (Bn_Date),
    KEY (Bn_Type, Bn_OrginId),
    KEY (Bond_Type_ID, Bn_Origin),
    KEY (Bn_Origin),
    KEY (bn_series),
    KEY (Bn_Orgin2, Bn_OrginId),
    KEY (bn_uuid),
    KEY (bond_r_id)
) ENGINE = InnoDB COMMENT = 'Voucher headers';

CREATE TABLE acc_moneymoves (
    MM_Id           INT NOT NULL AUTO_INCREMENT,
    MM_Note         VARCHAR(512) NOT NULL DEFAULT '',
    MM_Bn_Id        INT NOT NULL DEFAULT 0,
    MM_Acc_Id       INT NOT NULL DEFAULT 0,
    MM_RAcc_Id      INT NOT NULL DEFAULT 0,
    MM_Val          DECIMAL(28,10) NOT NULL DEFAULT 0,
    mm_date         DATE NOT NULL DEFAULT '1899-12-30',
    mm_cc           INT NOT NULL DEFAULT 0,
    Client_accid    INT NOT NULL DEFAULT 0,
    per_level       INT NOT NULL DEFAULT 0,
    MM_BD_ID        INT NOT NULL DEFAULT 0,
    Cur_Id          INT NOT NULL DEFAULT 1,
    Cur_Equal       DECIMAL(28,14) NOT NULL DEFAULT 1,
    IS_Basic        CHAR(1) NOT NULL DEFAULT 'N',
    m_amount        DECIMAL(28,10) NOT NULL DEFAULT 0,
    mm_r_id         VARCHAR(100) NOT NULL DEFAULT '',
    mm_delid        INT NOT NULL DEFAULT 0,
    mm_racc_autoset CHAR(1) NOT NULL DEFAULT 'N',
    mm_vatper       DECIMAL(28,10) NOT NULL DEFAULT 0,
    mm_vatval       DECIMAL(28,10) NOT NULL DEFAULT 0,
    mm_audit        INT NOT NULL DEFAULT 0,
    mm_curdiff      CHAR(1) NOT NULL DEFAULT 'N' COMMENT 'A currency difference: it counts in the basic currency only',
    PRIMARY KEY (MM_Id),
    KEY (MM_Bn_Id),
    KEY (MM_Acc_Id, mm_date),
    KEY (mm_date),
    KEY (Client_accid, mm_date),
    KEY (mm_cc),
    KEY (MM_BD_ID),
    KEY (mm_delid)
) ENGINE = InnoDB COMMENT = 'Postings: MM_Val above 0 is debit, below 0 credit';

CREATE TABLE acc_mmdet (
    mmdet_id      INT NOT NULL AUTO_INCREMENT,
    mmdet_mm_id   INT NOT NULL DEFAULT 0,
    mmdet_mm_val  DECIMAL(28,10) NOT NULL DEFAULT 0,
    mmdet_mm_date DATE NOT NULL DEFAULT '1899-12-30',
    PRIMARY KEY (mmdet_id),
    KEY (mmdet_mm_id)
) ENGINE = InnoDB COMMENT = 'Due dates of a posting; its rows add up to the posting';

CREATE TABLE acc_balance_shares (
    share_bn_id  INT NOT NULL,
    share_acc_id INT NOT NULL,
    share_debit  DECIMAL(28,10) NOT NULL DEFAULT 0,
    share_credit DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (share_bn_id, share_acc_id),
    KEY (share_acc_id)
) ENGINE = InnoDB COMMENT = 'What each voucher has added to the totals of each account; kept by the routines';

CREATE TABLE books_lock (
    lock_id INT NOT NULL,
    PRIMARY KEY (lock_id)
) ENGINE = InnoDB COMMENT = 'The one row that acc_LockBooks locks';

CREATE TABLE acc_conformity (
    Con_ID     INT NOT NULL AUTO_INCREMENT,
    Con_Uid    INT NOT NULL DEFAULT 0,
    con_bondid INT NOT NULL DEFAULT 0,
    con_accid  INT NOT NULL DEFAULT 0,
    PRIMARY KEY (Con_ID),
    UNIQUE KEY (con_bondid, con_accid),
    KEY (con_accid)
) ENGINE = InnoDB COMMENT = 'Vouchers reconciled on an account';

CREATE TABLE bond_relations (
    br_id           INT NOT NULL AUTO_INCREMENT,
    br_fbn_id       INT NOT NULL DEFAULT 0,
    br_sbn_id       INT NOT NULL DEFAULT 0,
    br_value        DECIMAL(28,10) NOT NULL DEFAULT 0,
    br_accid        INT NOT NULL DEFAULT 0,
    br_Client_accid INT NOT NULL DEFAULT 0,
    br_Cur_id       INT NOT NULL DEFAULT 0,
    br_Cur_equal    DECIMAL(28,14) NOT NULL DEFAULT 1,
    br_autorec      CHAR(1) NOT NULL DEFAULT 'N',
    PRIMARY KEY (br_id),
    KEY (br_fbn_id),
    KEY (br_sbn_id),
    KEY (br_accid),
    KEY (br_Client_accid)
) ENGINE = InnoDB COMMENT = 'Amounts of one voucher that settle another, in rising order of time';

CREATE TABLE payment_conditions (
    pc_id           INT NOT NULL AUTO_INCREMENT,
    pc_Orgin        INT NOT NULL DEFAULT 0,
    pc_Orginid      INT NOT NULL DEFAULT 0,
    pc_value        DECIMAL(28,10) NOT NULL DEFAULT 0,
    pc_MaturityDate DATE NOT NULL DEFAULT '1899-12-30',
    pc_CreateDate   DATE NOT NULL DEFAULT '1899-12-30',
    pc_Date         DATE NOT NULL DEFAULT '1899-12-30',
    pc_type         INT NOT NULL DEFAULT 0,
    pc_count        INT NOT NULL DEFAULT 0,
    pc_datetype     INT NOT NULL DEFAULT 0,
    pc_disdayscount VARCHAR(100) NOT NULL DEFAULT '',
    pc_disper       VARCHAR(100) NOT NULL DEFAULT '',
    pc_disval       VARCHAR(100) NOT NULL DEFAULT '',
    pc_note         VARCHAR(512) NOT NULL DEFAULT '',
    pc_stat         INT NOT NULL DEFAULT 0,
    pc_Clientid     INT NOT NULL DEFAULT 0,
    pc_raccid       INT NOT NULL DEFAULT 0,
    pc_ccid         INT NOT NULL DEFAULT 0,
    pc_per_level    INT NOT NULL DEFAULT 0,
    pc_brid         INT NOT NULL DEFAULT 0,
    pc_uid          INT NOT NULL DEFAULT 0,
    pc_Cur_id       INT NOT NULL DEFAULT 0,
    pc_Cur_equal    DECIMAL(28,14) NOT NULL DEFAULT 1,
    pc_Bnid         INT NOT NULL DEFAULT 0,
    pc_accid        INT NOT NULL DEFAULT 0,
    pc_uuid         VARCHAR(50) NOT NULL DEFAULT '',
    PRIMARY KEY (pc_id),
    KEY (pc_Orgin, pc_Orginid),
    KEY (pc_Bnid),
    KEY (pc_Clientid),
    KEY (pc_accid),
    KEY (pc_MaturityDate)
) ENGINE = InnoDB COMMENT = 'Payment terms of a document';

CREATE TABLE installment (
    Ins_id      INT NOT NULL AUTO_INCREMENT,
    Ins_UID     INT NOT NULL DEFAULT 0,
    Ins_Orgin   INT NOT NULL DEFAULT 0,
    Ins_OrginId INT NOT NULL DEFAULT 0,
    Ins_type    VARCHAR(100) NOT NULL DEFAULT '',
    Ins_AccId   INT NOT NULL DEFAULT 0,
    Cur_id      INT NOT NULL DEFAULT 1,
    PRIMARY KEY (Ins_id),
    KEY (Ins_Orgin, Ins_OrginId),
    KEY (Ins_AccId)
) ENGINE = InnoDB COMMENT = 'Instalment plans';

CREATE TABLE installment_details (
    Ind_Id      INT NOT NULL AUTO_INCREMENT,
    Ind_Ins_Id  INT NOT NULL DEFAULT 0,
    Ind_UID     INT NOT NULL DEFAULT 0,
    Ind_Value   DECIMAL(28,10) NOT NULL DEFAULT 0,
    Ind_date    DATE NOT NULL DEFAULT '1899-12-30',
    Ind_Ispaied CHAR(1) NOT NULL DEFAULT 'N',
    Ind_Note    VARCHAR(512) NOT NULL DEFAULT '',
    PRIMARY KEY (Ind_Id),
    KEY (Ind_Ins_Id),
    KEY (Ind_date)
) ENGINE = InnoDB COMMENT = 'The instalments of a plan';

CREATE TABLE tbl_custom_payments (
    cp_id          INT NOT NULL AUTO_INCREMENT,
    cp_arname      VARCHAR(200) NOT NULL DEFAULT '',
    cp_enname      VARCHAR(200) NOT NULL DEFAULT '',
    pre_level      INT NOT NULL DEFAULT 0,
    pos_id         INT NOT NULL DEFAULT 0,
    branch_id      INT NOT NULL DEFAULT 0,
    acc_id         INT NOT NULL DEFAULT 0,
    cash_acc_id    INT NOT NULL DEFAULT 0,
    cp_type        INT NOT NULL DEFAULT 0,
    cp_showclients CHAR(1) NOT NULL DEFAULT 'N',
    bond_type_id   INT NOT NULL DEFAULT 0,
    PRIMARY KEY (cp_id)
) ENGINE = InnoDB COMMENT = 'Ready-made kinds of receipt and payment';
