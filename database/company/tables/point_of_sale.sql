-- Points of sale and restaurants.

CREATE TABLE pos (
    id          INT NOT NULL AUTO_INCREMENT,
    POS_Name    VARCHAR(200) NOT NULL DEFAULT '',
    POS_EName   VARCHAR(200) NOT NULL DEFAULT '',
    cash_accid  INT NOT NULL DEFAULT 0,
    Out_Bill    INT NOT NULL DEFAULT 0,
    Return_Bill INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Points of sale';

CREATE TABLE pos_taskmenu (
    id            INT NOT NULL AUTO_INCREMENT,
    taskid        INT NOT NULL DEFAULT 0,
    posid         INT NOT NULL DEFAULT 0,
    task_shortcut VARCHAR(100) NOT NULL DEFAULT '',
    taskgroup     VARCHAR(100) NOT NULL DEFAULT '',
    task_color    INT NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    KEY (posid)
) ENGINE = InnoDB COMMENT = 'Task buttons of a point of sale';

CREATE TABLE pos_bill_post (
    pbp_endbillid       INT NOT NULL DEFAULT 0,
    pos_bill_post_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (pos_bill_post_rowid)
) ENGINE = InnoDB COMMENT = 'How far the point-of-sale bills have been posted';

CREATE TABLE pos_activitylog (
    pal_id         INT NOT NULL AUTO_INCREMENT,
    pml_recordtype INT NOT NULL DEFAULT 0,
    pml_posid      INT NOT NULL DEFAULT 0,
    pml_bill_uuid  VARCHAR(50) NOT NULL DEFAULT '',
    pml_bill2_uuid VARCHAR(50) NOT NULL DEFAULT '',
    pml_matid      INT NOT NULL DEFAULT 0,
    pml_oldval     DECIMAL(28,10) NOT NULL DEFAULT 0,
    pml_newval     DECIMAL(28,10) NOT NULL DEFAULT 0,
    pml_Qnt        DECIMAL(28,10) NOT NULL DEFAULT 0,
    pml_giftqnt    DECIMAL(28,10) NOT NULL DEFAULT 0,
    pml_userid     INT NOT NULL DEFAULT 0,
    pml_adminid    INT NOT NULL DEFAULT 0,
    pml_datetime   DATETIME NOT NULL DEFAULT '1899-12-30',
    pml_pcname     VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (pal_id),
    KEY (pml_datetime),
    KEY (pml_bill_uuid)
) ENGINE = InnoDB COMMENT = 'Cancellations and changes made at a point of sale';

CREATE TABLE section (
    Sec_ID   INT NOT NULL AUTO_INCREMENT,
    sec_brid INT NOT NULL DEFAULT 0,
    User_ID  INT NOT NULL DEFAULT 0,
    Sec_Name VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (Sec_ID)
) ENGINE = InnoDB COMMENT = 'Sections of a restaurant';

CREATE TABLE tb (
    TB_ID         INT NOT NULL AUTO_INCREMENT,
    TB_Code       VARCHAR(100) NOT NULL DEFAULT '',
    TB_SecID      INT NOT NULL DEFAULT 0,
    TB_IsActive   CHAR(1) NOT NULL DEFAULT 'Y',
    Tb_ismangment CHAR(1) NOT NULL DEFAULT 'N',
    havetax       CHAR(1) NOT NULL DEFAULT 'N',
    per_level     INT NOT NULL DEFAULT 0,
    Tb_Temp       INT NOT NULL DEFAULT 0,
    PRIMARY KEY (TB_ID),
    KEY (TB_SecID)
) ENGINE = InnoDB COMMENT = 'Restaurant tables';

CREATE TABLE tb_close (
    end_billid     INT NOT NULL DEFAULT 0,
    close_bond_id  INT NOT NULL DEFAULT 0,
    start_billid   INT NOT NULL DEFAULT 0,
    close_date     DATE NOT NULL DEFAULT '1899-12-30',
    tb_close_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (tb_close_rowid),
    KEY (end_billid)
) ENGINE = InnoDB COMMENT = 'Day closings of a restaurant';

CREATE TABLE tbnotes (
    User_ID       INT NOT NULL DEFAULT 0,
    tbnotes_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (tbnotes_rowid)
) ENGINE = InnoDB COMMENT = 'Notes on restaurant tables';

CREATE TABLE tbl_notes (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Ready-made notes for orders';

CREATE TABLE tbl_orc_days (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Days with an entertainment charge';

CREATE TABLE garcon (
    garcon_ID    INT NOT NULL AUTO_INCREMENT,
    garcon_Name  VARCHAR(200) NOT NULL DEFAULT '',
    garcon_EName VARCHAR(200) NOT NULL DEFAULT '',
    garcon_brid  INT NOT NULL DEFAULT 0,
    PRIMARY KEY (garcon_ID)
) ENGINE = InnoDB COMMENT = 'Waiters';

CREATE TABLE garcontbs (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'The tables of a waiter';

CREATE TABLE res_activitylog (
    ral_id         INT NOT NULL AUTO_INCREMENT,
    rml_recordtype INT NOT NULL DEFAULT 0,
    rml_billid     INT NOT NULL DEFAULT 0,
    rml_matid      INT NOT NULL DEFAULT 0,
    rml_tbid       INT NOT NULL DEFAULT 0,
    rml_userid     INT NOT NULL DEFAULT 0,
    rml_garsonid   INT NOT NULL DEFAULT 0,
    rml_billval    DECIMAL(28,10) NOT NULL DEFAULT 0,
    rml_oldval     DECIMAL(28,10) NOT NULL DEFAULT 0,
    rml_newval     DECIMAL(28,10) NOT NULL DEFAULT 0,
    rml_newbillid  INT NOT NULL DEFAULT 0,
    rml_newtbid    INT NOT NULL DEFAULT 0,
    rml_billstat   INT NOT NULL DEFAULT 0,
    rml_datetime   DATETIME NOT NULL DEFAULT '1899-12-30',
    rml_note       VARCHAR(255) NOT NULL DEFAULT '',
    rml_pcname     VARCHAR(255) NOT NULL DEFAULT '',
    rml_Qnt        DECIMAL(28,10) NOT NULL DEFAULT 0,
    rml_giftqnt    DECIMAL(28,10) NOT NULL DEFAULT 0,
    rml_delid      INT NOT NULL DEFAULT 0,
    rml_bill_uuid  VARCHAR(50) NOT NULL DEFAULT '',
    rml_adminid    INT NOT NULL DEFAULT 0,
    PRIMARY KEY (ral_id),
    KEY (rml_datetime),
    KEY (rml_billid),
    KEY (rml_bill_uuid)
) ENGINE = InnoDB COMMENT = 'Cancellations and changes made in a restaurant';

CREATE TABLE res_matslimit (
    rml_matid           INT NOT NULL DEFAULT 0,
    rml_permitamt       DECIMAL(28,10) NOT NULL DEFAULT 0,
    rml_frmbillid       INT NULL,
    res_matslimit_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (res_matslimit_rowid),
    KEY (rml_matid)
) ENGINE = InnoDB COMMENT = 'How much of a dish may still be sold, counted from a bill on';

CREATE TABLE res_printer (
    tbSec_Id          INT NOT NULL DEFAULT 0,
    Printer_id        VARCHAR(100) NOT NULL DEFAULT '',
    MatClass_Id       INT NOT NULL DEFAULT 0,
    Isclass           CHAR(1) NOT NULL DEFAULT 'N',
    res_printer_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (res_printer_rowid)
) ENGINE = InnoDB COMMENT = 'The printer of a material or class in a section';

CREATE TABLE modifiertemplate (
    modifiertemplate_id   INT NOT NULL AUTO_INCREMENT,
    modifiertemplate_name VARCHAR(200) NOT NULL DEFAULT '',
    modifiertemplate_uuid VARCHAR(50) NOT NULL DEFAULT '',
    PRIMARY KEY (modifiertemplate_id)
) ENGINE = InnoDB COMMENT = 'Sets of modifiers';

CREATE TABLE modifiergroup (
    modifiergroup_id          INT NOT NULL AUTO_INCREMENT,
    modifiergroup_template_id INT NOT NULL DEFAULT 0,
    modifiergroup_index       INT NOT NULL DEFAULT 0,
    modifiergroup_name        VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (modifiergroup_id),
    KEY (modifiergroup_template_id)
) ENGINE = InnoDB COMMENT = 'Groups of a modifier set';

CREATE TABLE modifier (
    modifier_id       INT NOT NULL AUTO_INCREMENT,
    modifier_group_id INT NOT NULL DEFAULT 0,
    modifier_index    INT NOT NULL DEFAULT 0,
    modifier_price    DECIMAL(28,10) NOT NULL DEFAULT 0,
    modifier_name     VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (modifier_id),
    KEY (modifier_group_id)
) ENGINE = InnoDB COMMENT = 'Modifiers of a dish';

CREATE TABLE modifiertemplatequestion (
    modifiertemplatequestion_id          INT NOT NULL AUTO_INCREMENT,
    modifiertemplatequestion_template_id INT NOT NULL DEFAULT 0,
    modifiertemplatequestion_index       INT NOT NULL DEFAULT 0,
    modifiertemplatequestion_name        VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (modifiertemplatequestion_id),
    KEY (modifiertemplatequestion_template_id)
) ENGINE = InnoDB COMMENT = 'Questions of a modifier set';

CREATE TABLE modifierquestion (
    modifierquestion_id         INT NOT NULL AUTO_INCREMENT,
    modifier_id                 INT NOT NULL DEFAULT 0,
    modifiertemplatequestion_id INT NOT NULL DEFAULT 0,
    modifierquestion_price      DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (modifierquestion_id),
    KEY (modifiertemplatequestion_id),
    KEY (modifier_id)
) ENGINE = InnoDB COMMENT = 'The modifiers that answer a question';

CREATE TABLE select_question (
    sq_ID    INT NOT NULL AUTO_INCREMENT,
    sq_Name  VARCHAR(200) NOT NULL DEFAULT '',
    sq_eName VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (sq_ID)
) ENGINE = InnoDB COMMENT = 'Choices offered with a dish';

CREATE TABLE select_question_det (
    sqd_id          INT NOT NULL AUTO_INCREMENT,
    sqd_mat_ID      INT NOT NULL DEFAULT 0,
    sq_id           INT NOT NULL DEFAULT 0,
    sqd_unit_id     INT NOT NULL DEFAULT 0,
    sqd_MatQuant    DECIMAL(28,10) NOT NULL DEFAULT 0,
    sqd_pricechange DECIMAL(28,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (sqd_id),
    KEY (sq_id),
    KEY (sqd_mat_ID)
) ENGINE = InnoDB COMMENT = 'The materials to choose from';

CREATE TABLE select_question_mats (
    sqm_mat_ID                 INT NOT NULL DEFAULT 0,
    sqm_mat_type               INT NOT NULL DEFAULT 0,
    sq_id                      INT NOT NULL DEFAULT 0,
    select_question_mats_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (select_question_mats_rowid),
    KEY (sq_id),
    KEY (sqm_mat_ID)
) ENGINE = InnoDB COMMENT = 'The materials and classes that offer a choice';
