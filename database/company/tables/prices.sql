-- Special prices, discounts and offers.

CREATE TABLE branch_matprice (
    brp_ID        INT NOT NULL AUTO_INCREMENT,
    brp_matid     INT NOT NULL DEFAULT 0,
    brp_brid      INT NOT NULL DEFAULT 0,
    brp_utid      INT NOT NULL DEFAULT 0,
    brp_curid     INT NOT NULL DEFAULT 0,
    brp_buyprice  DECIMAL(28,10) NOT NULL DEFAULT 0,
    brp_sellprice DECIMAL(28,10) NOT NULL DEFAULT 0,
    brp_hgprice   DECIMAL(28,10) NOT NULL DEFAULT 0,
    brp_gprice    DECIMAL(28,10) NOT NULL DEFAULT 0,
    brp_Exp_Price DECIMAL(28,10) NOT NULL DEFAULT 0,
    brp_Dis_Price DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (brp_ID),
    KEY (brp_utid, brp_brid),
    KEY (brp_matid)
) ENGINE = InnoDB COMMENT = 'Prices of a unit in one branch';

CREATE TABLE branch_matvat (
    brv_ID     INT NOT NULL AUTO_INCREMENT,
    brv_brid   INT NOT NULL DEFAULT 0,
    brv_matid  INT NOT NULL DEFAULT 0,
    brv_vatper DECIMAL(28,10) NOT NULL DEFAULT 0,
    brv_vatval DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (brv_ID),
    KEY (brv_matid, brv_brid),
    KEY (brv_brid)
) ENGINE = InnoDB COMMENT = 'VAT of a material in one branch';

CREATE TABLE clientspecialpr (
    cps_id       INT NOT NULL AUTO_INCREMENT,
    cps_matid    INT NOT NULL DEFAULT 0,
    cps_utid     INT NOT NULL DEFAULT 0,
    cps_clientid INT NOT NULL DEFAULT 0,
    cps_groupid  INT NOT NULL DEFAULT 0,
    cps_price    DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (cps_id),
    KEY (cps_matid, cps_utid),
    KEY (cps_clientid),
    KEY (cps_groupid)
) ENGINE = InnoDB COMMENT = 'Prices agreed with a client or client group';

CREATE TABLE clientdiscount (
    id          INT NOT NULL AUTO_INCREMENT,
    MatType     INT NOT NULL DEFAULT 0,
    matid       INT NOT NULL DEFAULT 0,
    ClientId    INT NOT NULL DEFAULT 0,
    DiscountVal DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    KEY (ClientId),
    KEY (matid)
) ENGINE = InnoDB COMMENT = 'Discounts of a client on a material or class';

CREATE TABLE clientdsiclass (
    cdc_FromVal          DECIMAL(28,10) NOT NULL DEFAULT 0,
    cdc_ToVal            DECIMAL(28,10) NOT NULL DEFAULT 0,
    cdc_collection       DECIMAL(28,10) NOT NULL DEFAULT 0,
    cdc_per              DECIMAL(28,10) NOT NULL DEFAULT 0,
    clientdsiclass_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (clientdsiclass_rowid)
) ENGINE = InnoDB COMMENT = 'Discount brackets by amount';

CREATE TABLE mat_discount (
    discount_id         INT NOT NULL AUTO_INCREMENT,
    discount_name       VARCHAR(200) NOT NULL DEFAULT '',
    discount_start_date DATE NULL,
    discount_end_date   DATE NULL,
    discount_start_time TIME NOT NULL DEFAULT '00:00:00',
    discount_end_time   TIME NOT NULL DEFAULT '00:00:00',
    discount_posid      INT NOT NULL DEFAULT 0,
    discount_prtype     INT NOT NULL DEFAULT 0,
    discount_brid       INT NOT NULL DEFAULT 0,
    PRIMARY KEY (discount_id)
) ENGINE = InnoDB COMMENT = 'Discount campaigns; equal times mean all day';

CREATE TABLE mat_discount_det (
    discount_id            INT NOT NULL DEFAULT 0,
    mat_id                 INT NOT NULL DEFAULT 0,
    mat_type               INT NOT NULL DEFAULT 0,
    mat_discount_per       DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_discount_val       DECIMAL(28,10) NOT NULL DEFAULT 0,
    discount_type          INT NOT NULL DEFAULT 0,
    mat_discount_det_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (mat_discount_det_rowid),
    KEY (discount_id),
    KEY (mat_id)
) ENGINE = InnoDB COMMENT = 'The materials and classes of a campaign';

CREATE TABLE mat_reprice (
    id           INT NOT NULL AUTO_INCREMENT,
    reprice_name VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Repricing runs';

CREATE TABLE mat_reprice_det (
    id               INT NOT NULL AUTO_INCREMENT,
    reprice_id       INT NOT NULL DEFAULT 0,
    mat_id           INT NOT NULL DEFAULT 0,
    unit_id          INT NOT NULL DEFAULT 0,
    mat_oldsellprice DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_sellprice    DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_oldbuyprice  DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_buyprice     DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_oldhgprice   DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_hgprice      DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_oldgprice    DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_gprice       DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_olddisprice  DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_disprice     DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_oldexpprice  DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_expprice     DECIMAL(28,10) NOT NULL DEFAULT 0,
    mrd_Orgin        INT NOT NULL DEFAULT 0,
    User_ID          INT NOT NULL DEFAULT 0,
    Create_Date      DATETIME NOT NULL DEFAULT '1899-12-30',
    PRIMARY KEY (id),
    KEY (reprice_id),
    KEY (mat_id),
    KEY (unit_id)
) ENGINE = InnoDB COMMENT = 'The history of price changes';

CREATE TABLE pos_offers (
    poffer_id             INT NOT NULL AUTO_INCREMENT,
    poffer_typeid         INT NOT NULL DEFAULT 0,
    poffer_sdate          DATE NULL,
    poffer_edate          DATE NULL,
    poffer_name           VARCHAR(200) NOT NULL DEFAULT '',
    poffer_stime          TIME NULL,
    poffer_etime          TIME NULL,
    poffer_bills          MEDIUMTEXT NULL,
    poffer_clientgroupid  INT NOT NULL DEFAULT 0,
    poffer_brid           INT NOT NULL DEFAULT 0,
    poffer_notRepdaycount INT NOT NULL DEFAULT 0,
    poffer_uuid           VARCHAR(50) NOT NULL DEFAULT '',
    PRIMARY KEY (poffer_id)
) ENGINE = InnoDB COMMENT = 'Offers; a NULL bound or bill list means no limit';

CREATE TABLE posdiscount (
    pdis_id        INT NOT NULL AUTO_INCREMENT,
    pdis_poffer_id INT NOT NULL DEFAULT 0,
    pdis_per       DECIMAL(28,10) NOT NULL DEFAULT 0,
    pdis_val       DECIMAL(28,10) NOT NULL DEFAULT 0,
    pdis_curid     INT NOT NULL DEFAULT 0,
    pdis_FromVal   DECIMAL(28,10) NOT NULL DEFAULT 0,
    pdis_ToVal     DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (pdis_id),
    KEY (pdis_poffer_id)
) ENGINE = InnoDB COMMENT = 'Offers of a discount by bill amount';

CREATE TABLE pos_voucherdiscount (
    pvhr_id        INT NOT NULL AUTO_INCREMENT,
    pvhr_poffer_id INT NOT NULL DEFAULT 0,
    pvhr_FromVal   DECIMAL(28,10) NOT NULL DEFAULT 0,
    pvhr_ToVal     DECIMAL(28,10) NOT NULL DEFAULT 0,
    pvhr_per       DECIMAL(28,10) NOT NULL DEFAULT 0,
    pvhr_val       DECIMAL(28,10) NOT NULL DEFAULT 0,
    pvhr_curid     INT NOT NULL DEFAULT 0,
    PRIMARY KEY (pvhr_id),
    KEY (pvhr_poffer_id)
) ENGINE = InnoDB COMMENT = 'Offers of a voucher by bill amount';

CREATE TABLE pos_conditiondiscount (
    pcd_id            INT NOT NULL AUTO_INCREMENT,
    rec_type          INT NOT NULL DEFAULT 0,
    pcd_poffer_id     INT NOT NULL DEFAULT 0,
    mg_ID             INT NOT NULL DEFAULT 0,
    mat_count         DECIMAL(28,10) NOT NULL DEFAULT 0,
    quan_discount     CHAR(1) NOT NULL DEFAULT 'N',
    discountval       DECIMAL(28,10) NOT NULL DEFAULT 0,
    discountper       DECIMAL(28,10) NOT NULL DEFAULT 0,
    allowedamount     DECIMAL(28,10) NOT NULL DEFAULT 0,
    TotalVal          DECIMAL(28,10) NOT NULL DEFAULT 0,
    pcd_poffer_amount DECIMAL(28,10) NOT NULL DEFAULT 0,
    pcd_gift_matlist  MEDIUMTEXT NOT NULL DEFAULT (''),
    pcd_setgift       CHAR(1) NOT NULL DEFAULT 'N',
    pcd_autosetgift   CHAR(1) NOT NULL DEFAULT 'N',
    pcd_curid         INT NOT NULL DEFAULT 1,
    discount_unitid   INT NOT NULL DEFAULT 0,
    PRIMARY KEY (pcd_id),
    KEY (pcd_poffer_id),
    KEY (mg_ID)
) ENGINE = InnoDB COMMENT = 'Conditions and rewards of quantity offers';

CREATE TABLE insurance_comp (
    inscomp_id    INT NOT NULL AUTO_INCREMENT,
    inscomp_name  VARCHAR(200) NOT NULL DEFAULT '',
    inscomp_ename VARCHAR(200) NOT NULL DEFAULT '',
    inscomp_accid INT NOT NULL DEFAULT 0,
    per_level     INT NOT NULL DEFAULT 0,
    inscomp_brid  INT NOT NULL DEFAULT 0,
    PRIMARY KEY (inscomp_id)
) ENGINE = InnoDB COMMENT = 'Insurance companies';

CREATE TABLE insurance_class (
    ic_ID         INT NOT NULL AUTO_INCREMENT,
    ic_inscomp_id INT NOT NULL DEFAULT 0,
    ic_Name       VARCHAR(200) NOT NULL DEFAULT '',
    ic_eName      VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (ic_ID),
    KEY (ic_inscomp_id)
) ENGINE = InnoDB COMMENT = 'Classes of cover of an insurance company';

CREATE TABLE insurance_class_det (
    ic_ID                     INT NOT NULL DEFAULT 0,
    mat_id                    INT NOT NULL DEFAULT 0,
    mat_type                  INT NOT NULL DEFAULT 0,
    icd_discountval           DECIMAL(28,10) NOT NULL DEFAULT 0,
    insurance_class_det_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (insurance_class_det_rowid),
    KEY (ic_ID)
) ENGINE = InnoDB COMMENT = 'What a class of cover pays on a material or class';
