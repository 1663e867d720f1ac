-- Assets, manufacturing and hotels: other programs write these tables, and Tarvo looks them up.

CREATE TABLE assets (
    Ass_Id        INT NOT NULL AUTO_INCREMENT,
    uuid          VARCHAR(50) NOT NULL DEFAULT '',
    Ass_Name      VARCHAR(200) NOT NULL DEFAULT '',
    Ass_Name2     VARCHAR(200) NOT NULL DEFAULT '',
    per_level     INT NOT NULL DEFAULT 0,
    ass_brid      INT NOT NULL DEFAULT 0,
    ass_is_active CHAR(1) NOT NULL DEFAULT 'Y',
    ass_is_sold   CHAR(1) NOT NULL DEFAULT 'N',
    PRIMARY KEY (Ass_Id)
) ENGINE = InnoDB COMMENT = 'Fixed assets';

CREATE TABLE assets_class (
    AC_Id     INT NOT NULL AUTO_INCREMENT,
    AC_Name   VARCHAR(200) NOT NULL DEFAULT '',
    AC_EName  VARCHAR(200) NOT NULL DEFAULT '',
    per_level INT NOT NULL DEFAULT 0,
    ac_Sons   INT NOT NULL DEFAULT 0,
    PRIMARY KEY (AC_Id)
) ENGINE = InnoDB COMMENT = 'Classes of fixed assets';

CREATE TABLE assets_location (
    ID           INT NOT NULL AUTO_INCREMENT,
    loation_Name VARCHAR(200) NOT NULL DEFAULT '',
    loation_brid INT NOT NULL DEFAULT 0,
    ID_PARENT    INT NOT NULL DEFAULT 0,
    loation_Code VARCHAR(100) NOT NULL DEFAULT '',
    PRIMARY KEY (ID)
) ENGINE = InnoDB COMMENT = 'The tree of asset locations';

CREATE TABLE industry_cards (
    ID         INT NOT NULL AUTO_INCREMENT,
    CARD_Name  VARCHAR(200) NOT NULL DEFAULT '',
    CARD_eName VARCHAR(200) NOT NULL DEFAULT '',
    CARD_Code  VARCHAR(100) NOT NULL DEFAULT '',
    per_level  INT NOT NULL DEFAULT 0,
    indc_brid  INT NOT NULL DEFAULT 0,
    PRIMARY KEY (ID)
) ENGINE = InnoDB COMMENT = 'Manufacturing recipes';

CREATE TABLE industry_details (
    ID        INT NOT NULL AUTO_INCREMENT,
    ITEM_ID   INT NOT NULL DEFAULT 0,
    ITEM_UNIT INT NOT NULL DEFAULT 0,
    PRIMARY KEY (ID),
    KEY (ITEM_ID),
    KEY (ITEM_UNIT)
) ENGINE = InnoDB COMMENT = 'Inputs of a recipe';

CREATE TABLE industry_details_making (
    ID        INT NOT NULL AUTO_INCREMENT,
    ITEM_UNIT INT NOT NULL DEFAULT 0,
    PRIMARY KEY (ID),
    KEY (ITEM_UNIT)
) ENGINE = InnoDB COMMENT = 'Inputs of a manufacturing run';

CREATE TABLE industry_order (
    io_id        INT NOT NULL AUTO_INCREMENT,
    io_tid       BIGINT NOT NULL DEFAULT 0,
    io_date      DATE NOT NULL DEFAULT '1899-12-30',
    io_status    INT NOT NULL DEFAULT 0,
    io_Orgin     INT NOT NULL DEFAULT 0,
    io_OrginId   INT NOT NULL DEFAULT 0,
    io_Client_ID INT NOT NULL DEFAULT 0,
    PRIMARY KEY (io_id),
    KEY (io_Orgin, io_OrginId)
) ENGINE = InnoDB COMMENT = 'Manufacturing orders';

CREATE TABLE industry_account (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Cost accounts of a recipe';

CREATE TABLE industry_assets (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Assets used by a recipe';

CREATE TABLE hot_client (
    hot_client_id INT NOT NULL AUTO_INCREMENT,
    client_name   VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (hot_client_id)
) ENGINE = InnoDB COMMENT = 'Hotel guests';

CREATE TABLE hot_room (
    room_id   INT NOT NULL AUTO_INCREMENT,
    room_code VARCHAR(100) NOT NULL DEFAULT '',
    PRIMARY KEY (room_id)
) ENGINE = InnoDB COMMENT = 'Hotel rooms';

CREATE TABLE hot_res (
    res_id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (res_id)
) ENGINE = InnoDB COMMENT = 'Hotel reservations';

CREATE TABLE hot_resdet (
    resdet_id       INT NOT NULL AUTO_INCREMENT,
    resdet_clientid INT NOT NULL DEFAULT 0,
    resdet_room_id  INT NOT NULL DEFAULT 0,
    resdet_FoId     INT NOT NULL DEFAULT 0,
    checkout_date   DATE NULL,
    PRIMARY KEY (resdet_id),
    KEY (resdet_room_id),
    KEY (resdet_clientid)
) ENGINE = InnoDB COMMENT = 'The stays of a reservation; no check-out date means still in the house';

CREATE TABLE hotel_operation (
    ho_id              INT NOT NULL AUTO_INCREMENT,
    ho_type            INT NOT NULL DEFAULT 0,
    ho_orginid         INT NOT NULL DEFAULT 0,
    ho_fid             INT NOT NULL DEFAULT 0,
    ho_resdetid        INT NOT NULL DEFAULT 0,
    ho_date            DATE NOT NULL DEFAULT '1899-12-30',
    ho_value           DECIMAL(28,10) NOT NULL DEFAULT 0,
    ho_curid           INT NOT NULL DEFAULT 0,
    ho_CurEqual        DECIMAL(28,14) NOT NULL DEFAULT 1,
    ho_Note            VARCHAR(512) NOT NULL DEFAULT '',
    ho_percentage      DECIMAL(28,10) NOT NULL DEFAULT 0,
    ho_uId             INT NOT NULL DEFAULT 0,
    ho_create_datetime DATETIME NOT NULL DEFAULT '1899-12-30',
    PRIMARY KEY (ho_id),
    KEY (ho_type, ho_orginid),
    KEY (ho_resdetid)
) ENGINE = InnoDB COMMENT = 'Charges on a stay';
