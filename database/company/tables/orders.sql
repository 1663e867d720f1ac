-- Orders, price offers and packing lists.

CREATE TABLE or_type (
    Ortype_Id        INT NOT NULL AUTO_INCREMENT,
    Ortype_Name      VARCHAR(200) NOT NULL DEFAULT '',
    Ortype_EName     VARCHAR(200) NOT NULL DEFAULT '',
    Ortype_IO        INT NOT NULL DEFAULT 0,
    or_useres        CHAR(1) NOT NULL DEFAULT 'N',
    or_resstorid     INT NOT NULL DEFAULT 0,
    or_resbilltypeid INT NOT NULL DEFAULT 0,
    PRIMARY KEY (Ortype_Id)
) ENGINE = InnoDB COMMENT = 'Order types';

CREATE TABLE cust_or (
    Or_ID         INT NOT NULL AUTO_INCREMENT,
    User_ID       INT NOT NULL DEFAULT 0,
    order_id      BIGINT NOT NULL DEFAULT 0,
    Or_tID        BIGINT NOT NULL DEFAULT 0,
    Order_Type    INT NOT NULL DEFAULT 0,
    Client_accid  INT NOT NULL DEFAULT 0,
    client_id     INT NOT NULL DEFAULT 0,
    or_storageid  INT NOT NULL DEFAULT 0,
    Movement_Date DATE NOT NULL DEFAULT '1899-12-30',
    or_brid       INT NOT NULL DEFAULT 0,
    IS_Get        CHAR(1) NOT NULL DEFAULT 'N',
    cur_id        INT NOT NULL DEFAULT 1,
    cur_equal     DECIMAL(28,14) NOT NULL DEFAULT 1,
    Order_EndDate DATE NULL,
    PRIMARY KEY (Or_ID),
    KEY (Order_Type, order_id),
    KEY (Client_accid),
    KEY (client_id),
    KEY (Movement_Date)
) ENGINE = InnoDB COMMENT = 'Order headers';

CREATE TABLE or_detail (
    Or_Detail_ID        INT NOT NULL AUTO_INCREMENT,
    User_ID             INT NOT NULL DEFAULT 0,
    Or_ID               INT NOT NULL DEFAULT 0,
    Process_Material_ID INT NOT NULL DEFAULT 0,
    Is_Process          CHAR(1) NOT NULL DEFAULT 'N',
    Process_Id          INT NOT NULL DEFAULT 0,
    Amount              DECIMAL(28,10) NOT NULL DEFAULT 0,
    Price               DECIMAL(28,10) NOT NULL DEFAULT 0,
    Unit_ID             INT NOT NULL DEFAULT 0,
    Mat_Col1            VARCHAR(100) NOT NULL DEFAULT '',
    Mat_Col2            VARCHAR(100) NOT NULL DEFAULT '',
    Mat_Col3            VARCHAR(100) NOT NULL DEFAULT '',
    Mat_Col4            VARCHAR(100) NOT NULL DEFAULT '',
    Mat_Col5            VARCHAR(100) NOT NULL DEFAULT '',
    Mat_Col6            VARCHAR(100) NOT NULL DEFAULT '',
    m_length            DECIMAL(28,10) NOT NULL DEFAULT 0,
    m_width             DECIMAL(28,10) NOT NULL DEFAULT 0,
    m_height            DECIMAL(28,10) NOT NULL DEFAULT 0,
    m_count             DECIMAL(28,10) NOT NULL DEFAULT 0,
    Matserv_id          INT NOT NULL DEFAULT 0,
    MatDiscount         DECIMAL(28,10) NOT NULL DEFAULT 0,
    MatAdd              DECIMAL(28,10) NOT NULL DEFAULT 0,
    CalcUt_id           INT NOT NULL DEFAULT 0,
    RefId               VARCHAR(100) NOT NULL DEFAULT '',
    or_colorid          INT NOT NULL DEFAULT 0,
    or_sizeid           INT NOT NULL DEFAULT 0,
    or_Sourceid         INT NOT NULL DEFAULT 0,
    or_percentid        INT NOT NULL DEFAULT 0,
    IS_Get              CHAR(1) NOT NULL DEFAULT 'N',
    PRIMARY KEY (Or_Detail_ID),
    KEY (Or_ID),
    KEY (Process_Material_ID),
    KEY (Unit_ID)
) ENGINE = InnoDB COMMENT = 'Order lines';

CREATE TABLE pr_offer (
    User_ID        INT NOT NULL DEFAULT 0,
    pr_offer_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (pr_offer_rowid)
) ENGINE = InnoDB COMMENT = 'Price offers';

CREATE TABLE pr_detail (
    User_ID         INT NOT NULL DEFAULT 0,
    pr_detail_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (pr_detail_rowid)
) ENGINE = InnoDB COMMENT = 'Lines of price offers';

CREATE TABLE required_mat (
    rm_id        INT NOT NULL AUTO_INCREMENT,
    rm_mat_id    INT NOT NULL DEFAULT 0,
    rm_unit_id   INT NOT NULL DEFAULT 0,
    rm_str_id    INT NOT NULL DEFAULT 0,
    rm_br_id     INT NOT NULL DEFAULT 0,
    rm_amount    DECIMAL(28,10) NOT NULL DEFAULT 0,
    rm_date      DATE NOT NULL DEFAULT '1899-12-30',
    rm_user_id   INT NOT NULL DEFAULT 0,
    rm_colorid   INT NOT NULL DEFAULT 0,
    rm_sizeid    INT NOT NULL DEFAULT 0,
    rm_Sourceid  INT NOT NULL DEFAULT 0,
    rm_percentid INT NOT NULL DEFAULT 0,
    PRIMARY KEY (rm_id),
    KEY (rm_mat_id),
    KEY (rm_date)
) ENGINE = InnoDB COMMENT = 'Materials asked for by a store or branch';

CREATE TABLE packing_list (
    pl_id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (pl_id)
) ENGINE = InnoDB COMMENT = 'Packing lists';

CREATE TABLE packing_list_bills (
    pl_id                    INT NOT NULL DEFAULT 0,
    bill_id                  INT NOT NULL DEFAULT 0,
    packing_list_bills_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (packing_list_bills_rowid),
    KEY (pl_id),
    KEY (bill_id)
) ENGINE = InnoDB COMMENT = 'The bills of a packing list';

CREATE TABLE packing_list_details (
    plid                       INT NOT NULL DEFAULT 0,
    packing_list_details_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (packing_list_details_rowid),
    KEY (plid)
) ENGINE = InnoDB COMMENT = 'Lines of a packing list';
