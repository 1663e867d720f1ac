-- Material cards, their classes, units and specifications.

CREATE TABLE material_class (
    Material_Class_ID                  INT NOT NULL AUTO_INCREMENT,
    Material_Class_Name                VARCHAR(200) NOT NULL DEFAULT '',
    Material_Class_Father              INT NOT NULL DEFAULT 0,
    Material_Class_Code                VARCHAR(100) NOT NULL DEFAULT '',
    Material_Class_Notes               VARCHAR(255) NOT NULL DEFAULT '',
    Material_Class_DefStor             INT NOT NULL DEFAULT 0,
    Material_Class_SellT               CHAR(1) NOT NULL DEFAULT 'N',
    U_ID                               INT NOT NULL DEFAULT 0,
    per_level                          INT NOT NULL DEFAULT 0,
    Material_Class_EName               VARCHAR(200) NOT NULL DEFAULT '',
    material_classtype                 INT NOT NULL DEFAULT 0,
    Material_Class_color               INT NOT NULL DEFAULT 0,
    Material_Class_index               INT NOT NULL DEFAULT -1,
    material_class_modifiertemplate_id INT NOT NULL DEFAULT 0,
    material_class_uuid                VARCHAR(50) NOT NULL DEFAULT '',
    Class_Sons                         INT NOT NULL DEFAULT 0,
    PRIMARY KEY (Material_Class_ID),
    KEY (Material_Class_Father),
    KEY (Material_Class_Code),
    KEY (material_class_uuid)
) ENGINE = InnoDB COMMENT = 'The tree of material classes';

CREATE TABLE class_sons (
    classSon_Id INT NOT NULL AUTO_INCREMENT,
    class_FId   INT NOT NULL DEFAULT 0,
    class_Id    INT NOT NULL DEFAULT 0,
    class_Per   DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (classSon_Id),
    KEY (class_FId),
    KEY (class_Id)
) ENGINE = InnoDB COMMENT = 'Members of collective material classes';

CREATE TABLE material (
    Material_id                  INT NOT NULL AUTO_INCREMENT,
    Material_aname               VARCHAR(200) NOT NULL DEFAULT '',
    Material_ename               VARCHAR(200) NOT NULL DEFAULT '',
    Material_code                VARCHAR(100) NOT NULL DEFAULT '',
    Material_BarCode             VARCHAR(100) NOT NULL DEFAULT '',
    Material_Class_ID            INT NOT NULL DEFAULT 0,
    Manufactured_BY              VARCHAR(100) NOT NULL DEFAULT '',
    Material_Color               VARCHAR(100) NOT NULL DEFAULT '',
    Material_Size                VARCHAR(100) NOT NULL DEFAULT '',
    Material_expired_Date        CHAR(1) NOT NULL DEFAULT 'N',
    Material_chemical            VARCHAR(255) NOT NULL DEFAULT '',
    Material_Pic                 LONGBLOB NULL,
    Material_Source              VARCHAR(100) NOT NULL DEFAULT '',
    Material_Percent             VARCHAR(100) NOT NULL DEFAULT '',
    Material_Gift                DECIMAL(28,10) NOT NULL DEFAULT 0,
    Material_Gift_Num            DECIMAL(28,10) NOT NULL DEFAULT 0,
    Material_Note                VARCHAR(512) NOT NULL DEFAULT '',
    Material_Min                 DECIMAL(28,10) NOT NULL DEFAULT 0,
    Material_Max                 DECIMAL(28,10) NOT NULL DEFAULT 0,
    Material_Unit2               VARCHAR(100) NOT NULL DEFAULT '',
    Cur_Id                       INT NOT NULL DEFAULT 1,
    Material_Point               DECIMAL(28,10) NOT NULL DEFAULT 0,
    GMaterial_Point              DECIMAL(28,10) NOT NULL DEFAULT 0,
    Material_Wieght              VARCHAR(100) NOT NULL DEFAULT '',
    Mat_accid                    INT NOT NULL DEFAULT 0,
    measure_type                 INT NOT NULL DEFAULT 0,
    per_level                    INT NOT NULL DEFAULT 0,
    is_pr                        CHAR(1) NOT NULL DEFAULT 'N',
    mat_isfrez                   CHAR(1) NOT NULL DEFAULT 'N',
    mat_calcUtid                 INT NOT NULL DEFAULT 0,
    material_hassn               CHAR(1) NOT NULL DEFAULT 'N',
    mat_color                    INT NOT NULL DEFAULT 0,
    mat_vatper                   DECIMAL(28,10) NOT NULL DEFAULT 0,
    mat_usevatper                CHAR(1) NOT NULL DEFAULT 'N',
    mat_alternatecode            VARCHAR(100) NOT NULL DEFAULT '',
    mat_expdefdur                INT NOT NULL DEFAULT 0,
    mat_usevat                   CHAR(1) NOT NULL DEFAULT 'N',
    material_modifiertemplate_id INT NOT NULL DEFAULT 0,
    Material_SupId               INT NOT NULL DEFAULT 0,
    material_uuid                VARCHAR(50) NOT NULL DEFAULT '',
    material_sn_forceonin        CHAR(1) NOT NULL DEFAULT 'N',
    material_sn_forceonout       CHAR(1) NOT NULL DEFAULT 'N',
    material_forcecolor          CHAR(1) NOT NULL DEFAULT 'N',
    material_forcesize           CHAR(1) NOT NULL DEFAULT 'N',
    material_forcesource         CHAR(1) NOT NULL DEFAULT 'N',
    material_forcepercent        CHAR(1) NOT NULL DEFAULT 'N',
    mat_index                    INT NOT NULL DEFAULT -1,
    PRIMARY KEY (Material_id),
    KEY (Material_Class_ID),
    KEY (Material_code),
    KEY (Material_BarCode),
    KEY (Material_aname),
    KEY (material_uuid)
) ENGINE = InnoDB COMMENT = 'Material cards';

CREATE TABLE material_class_relations (
    material_id                    INT NOT NULL DEFAULT 0,
    class_id                       INT NOT NULL DEFAULT 0,
    class_index                    INT NOT NULL DEFAULT 0,
    material_class_relations_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (material_class_relations_rowid),
    KEY (material_id),
    KEY (class_id)
) ENGINE = InnoDB COMMENT = 'The classes in which a material is shown, its own among them';

CREATE TABLE units (
    Ut_Id          INT NOT NULL AUTO_INCREMENT,
    Ut_Mat_ID      INT NOT NULL DEFAULT 0,
    Ut_Name        VARCHAR(100) NOT NULL DEFAULT '',
    Ut_Equal       DECIMAL(28,14) NOT NULL DEFAULT 1,
    Ut_Def         INT NOT NULL DEFAULT 0,
    UT_ProcessUnit CHAR(1) NOT NULL DEFAULT 'N',
    UT_Order       INT NOT NULL DEFAULT 0,
    ut_Barcode     VARCHAR(100) NOT NULL DEFAULT '',
    UT_count       INT NOT NULL DEFAULT 0,
    Ut_Sell_Price  DECIMAL(28,10) NOT NULL DEFAULT 0,
    Ut_BuyPrice    DECIMAL(28,10) NOT NULL DEFAULT 0,
    Ut_HG_Price    DECIMAL(28,10) NOT NULL DEFAULT 0,
    Ut_G_Price     DECIMAL(28,10) NOT NULL DEFAULT 0,
    Ut_Exp_Price   DECIMAL(28,10) NOT NULL DEFAULT 0,
    Ut_Dis_Price   DECIMAL(28,10) NOT NULL DEFAULT 0,
    ut_uuid        VARCHAR(50) NOT NULL DEFAULT '',
    PRIMARY KEY (Ut_Id),
    KEY (Ut_Mat_ID, UT_Order),
    KEY (ut_Barcode),
    KEY (ut_uuid)
) ENGINE = InnoDB COMMENT = 'Units of a material with their prices; UT_Order 1 is the base unit';

CREATE TABLE calcut (
    CalcUt_id       INT NOT NULL AUTO_INCREMENT,
    CalcUt_Name     VARCHAR(200) NOT NULL DEFAULT '',
    CalcUt_Equation MEDIUMTEXT NOT NULL DEFAULT (''),
    PRIMARY KEY (CalcUt_id)
) ENGINE = InnoDB COMMENT = 'Formulas that work out a quantity from dimensions';

CREATE TABLE mat_service (
    Matserv_id        INT NOT NULL AUTO_INCREMENT,
    Mat_id            INT NOT NULL DEFAULT 0,
    Matserv_name      VARCHAR(200) NOT NULL DEFAULT '',
    Matserv_Buyprice  DECIMAL(28,10) NOT NULL DEFAULT 0,
    Matserv_sellprcie DECIMAL(28,10) NOT NULL DEFAULT 0,
    Matserv_hg_price  DECIMAL(28,10) NOT NULL DEFAULT 0,
    Matserv_g_price   DECIMAL(28,10) NOT NULL DEFAULT 0,
    Matserv_Utid      INT NOT NULL DEFAULT 0,
    PRIMARY KEY (Matserv_id),
    KEY (Mat_id)
) ENGINE = InnoDB COMMENT = 'Services sold with a material';

CREATE TABLE mat_account (
    id               INT NOT NULL AUTO_INCREMENT,
    mat_id           INT NOT NULL DEFAULT 0,
    recordtype       INT NOT NULL DEFAULT 0,
    mat_cc           INT NOT NULL DEFAULT 0,
    mat_bill_type_id INT NOT NULL DEFAULT 0,
    mat_acc_mat      INT NOT NULL DEFAULT 0,
    mat_acc_disc     INT NOT NULL DEFAULT 0,
    mat_acc_disc2    INT NOT NULL DEFAULT 0,
    mat_acc_add      INT NOT NULL DEFAULT 0,
    mat_acc_gift     INT NOT NULL DEFAULT 0,
    mat_acc_add_gift INT NOT NULL DEFAULT 0,
    mat_acc_Cost     INT NOT NULL DEFAULT 0,
    mat_acc_Storage  INT NOT NULL DEFAULT 0,
    mat_acc_sup      INT NOT NULL DEFAULT 0,
    mat_acc_vat      INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    KEY (mat_id, recordtype)
) ENGINE = InnoDB COMMENT = 'Accounts of a material or class that replace those of a bill type';

CREATE TABLE mat_group (
    mg_id    INT NOT NULL AUTO_INCREMENT,
    mg_name  VARCHAR(200) NOT NULL DEFAULT '',
    mg_eName VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (mg_id)
) ENGINE = InnoDB COMMENT = 'Named sets of materials';

CREATE TABLE mat_group_det (
    mgd_ID INT NOT NULL AUTO_INCREMENT,
    mg_ID  INT NOT NULL DEFAULT 0,
    mat_ID INT NOT NULL DEFAULT 0,
    PRIMARY KEY (mgd_ID),
    KEY (mg_ID, mat_ID),
    KEY (mat_ID)
) ENGINE = InnoDB COMMENT = 'The materials of a set';

CREATE TABLE material_group (
    mg_id      INT NOT NULL AUTO_INCREMENT,
    mg_name    VARCHAR(200) NOT NULL DEFAULT '',
    mg_barcode VARCHAR(100) NOT NULL DEFAULT '',
    PRIMARY KEY (mg_id),
    KEY (mg_barcode)
) ENGINE = InnoDB COMMENT = 'Sets of materials that are sold under one barcode';

CREATE TABLE material_additional (
    mat_addmatid              INT NOT NULL DEFAULT 0,
    material_additional_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (material_additional_rowid),
    KEY (mat_addmatid)
) ENGINE = InnoDB COMMENT = 'Materials offered as additions';

CREATE TABLE material_fields (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Extra fields of material cards';

CREATE TABLE process (
    User_ID       INT NOT NULL DEFAULT 0,
    process_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (process_rowid)
) ENGINE = InnoDB COMMENT = 'Assemblies';

CREATE TABLE process_details (
    Process_Details_ID    INT NOT NULL AUTO_INCREMENT,
    Process_ID            INT NOT NULL DEFAULT 0,
    Material_Id           INT NOT NULL DEFAULT 0,
    Material_Ammount      DECIMAL(28,10) NOT NULL DEFAULT 0,
    Material_Unit_ID      INT NOT NULL DEFAULT 0,
    Process_Details_Notes VARCHAR(255) NOT NULL DEFAULT '',
    Create_Date           DATE NOT NULL DEFAULT '1899-12-30',
    U_ID                  INT NOT NULL DEFAULT 0,
    Is_Process            CHAR(1) NOT NULL DEFAULT 'N',
    prd_type              INT NOT NULL DEFAULT 0,
    PRIMARY KEY (Process_Details_ID),
    KEY (Process_ID),
    KEY (Material_Id)
) ENGINE = InnoDB COMMENT = 'Components of an assembled material';

CREATE TABLE mat_sections (
    Mat_SecId INT NOT NULL AUTO_INCREMENT,
    Sec_Name  VARCHAR(200) NOT NULL DEFAULT '',
    Sec_EName VARCHAR(200) NOT NULL DEFAULT '',
    Sec_Type  VARCHAR(100) NOT NULL DEFAULT '',
    PRIMARY KEY (Mat_SecId)
) ENGINE = InnoDB COMMENT = 'Sections by which a stock balance can be split, six at most';

CREATE TABLE mat_sec_det (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Section values of materials';

CREATE TABLE sec_typedet (
    Sec_TypeName      VARCHAR(200) NOT NULL DEFAULT '',
    Mat_SecID         INT NOT NULL DEFAULT 0,
    sec_typedet_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (sec_typedet_rowid),
    KEY (Mat_SecID)
) ENGINE = InnoDB COMMENT = 'The values that a section offers';

CREATE TABLE mat_specdef (
    msd_id        INT NOT NULL AUTO_INCREMENT,
    msd_sectionid INT NOT NULL DEFAULT 0,
    msd_code      VARCHAR(100) NOT NULL DEFAULT '',
    msd_name      VARCHAR(200) NOT NULL DEFAULT '',
    msd_ename     VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (msd_id),
    KEY (msd_sectionid)
) ENGINE = InnoDB COMMENT = 'Colours, sizes, sources and percentages';

CREATE TABLE barcode_groups (
    bgroup_id        INT NOT NULL AUTO_INCREMENT,
    bgroup_name      VARCHAR(200) NOT NULL DEFAULT '',
    bgroup_startcode VARCHAR(100) NOT NULL DEFAULT '',
    PRIMARY KEY (bgroup_id)
) ENGINE = InnoDB COMMENT = 'Kinds of composite barcode';

CREATE TABLE barcode_combination (
    id            INT NOT NULL AUTO_INCREMENT,
    Bc_groupid    INT NOT NULL DEFAULT 0,
    bc_type       INT NOT NULL DEFAULT 0,
    bc_startcode  VARCHAR(100) NOT NULL DEFAULT '',
    bc_endcode    VARCHAR(100) NOT NULL DEFAULT '',
    bc_StartIndex INT NOT NULL DEFAULT 0,
    bc_EndIndex   INT NOT NULL DEFAULT 0,
    bc_length     INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    KEY (Bc_groupid)
) ENGINE = InnoDB COMMENT = 'The fields of a composite barcode';

CREATE TABLE barcodeprint_sets (
    BPS_Id   INT NOT NULL AUTO_INCREMENT,
    BPS_Name VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (BPS_Id)
) ENGINE = InnoDB COMMENT = 'Layouts of barcode labels';
