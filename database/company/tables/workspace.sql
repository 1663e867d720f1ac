-- Menus, dashboards, reports and plug-ins.

CREATE TABLE custom_menu (
    cm_id       INT NOT NULL AUTO_INCREMENT,
    cm_Origin   INT NOT NULL DEFAULT 0,
    cm_Originid INT NOT NULL DEFAULT 0,
    cm_menuid   INT NOT NULL DEFAULT 0,
    cm_fatherid INT NOT NULL DEFAULT 0,
    cm_menuname VARCHAR(200) NULL,
    cm_visible  CHAR(1) NOT NULL DEFAULT 'Y',
    PRIMARY KEY (cm_id),
    KEY (cm_Origin, cm_Originid)
) ENGINE = InnoDB COMMENT = 'Menu templates';

CREATE TABLE shortcuts (
    shortcut_user     INT NOT NULL DEFAULT 0,
    ShortCut_Text     VARCHAR(100) NOT NULL DEFAULT '',
    ShortCut_ParamStr VARCHAR(512) NOT NULL DEFAULT '',
    ShortCut_Param1   INT NOT NULL DEFAULT 0,
    ShortCut_Param2   DECIMAL(28,10) NOT NULL DEFAULT 0,
    ShortCut_Param3   DECIMAL(28,10) NOT NULL DEFAULT 0,
    ShortCut_Param4   INT NOT NULL DEFAULT 0,
    ShortCut_type     INT NOT NULL DEFAULT 0,
    ShortCut_Descrip  VARCHAR(255) NOT NULL DEFAULT '',
    shortcuts_rowid   BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (shortcuts_rowid),
    KEY (shortcut_user)
) ENGINE = InnoDB COMMENT = 'Keyboard shortcuts of a user';

CREATE TABLE tools_external (
    id       INT NOT NULL AUTO_INCREMENT,
    id_sort  INT NOT NULL DEFAULT 0,
    app_path VARCHAR(512) NOT NULL DEFAULT '',
    app_name VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Other programs offered in the menu';

CREATE TABLE acc_plugin (
    pl_id            INT NOT NULL AUTO_INCREMENT,
    pl_name          VARCHAR(200) NOT NULL DEFAULT '',
    pl_applicationid INT NOT NULL DEFAULT 0,
    pl_pcslist       MEDIUMTEXT NOT NULL DEFAULT (''),
    pl_userslist     MEDIUMTEXT NOT NULL DEFAULT (''),
    PRIMARY KEY (pl_id)
) ENGINE = InnoDB COMMENT = 'Plug-in libraries, with the computers and users that load them';

CREATE TABLE user_dashboard (
    user_snap_id        INT NOT NULL AUTO_INCREMENT,
    user_snap_funcid    INT NOT NULL DEFAULT 0,
    user_snap_Order     INT NOT NULL DEFAULT 0,
    user_id             INT NOT NULL DEFAULT 0,
    user_snap_isvisible CHAR(1) NOT NULL DEFAULT 'Y',
    user_snap_data      MEDIUMTEXT NOT NULL DEFAULT (''),
    user_func_params    MEDIUMTEXT NOT NULL DEFAULT (''),
    user_snap_caption   VARCHAR(255) NOT NULL DEFAULT '',
    user_snap_group     VARCHAR(100) NOT NULL DEFAULT '',
    PRIMARY KEY (user_snap_id),
    KEY (user_id)
) ENGINE = InnoDB COMMENT = 'Dashboard sections of a user';

CREATE TABLE user_snap (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Dashboard snapshots';

CREATE TABLE tbl_rtd (
    rtd_id          INT NOT NULL AUTO_INCREMENT,
    rtd_user_id     INT NOT NULL DEFAULT 0,
    rtd_name        VARCHAR(200) NOT NULL DEFAULT '',
    rtp_type_id     INT NOT NULL DEFAULT 0,
    rtd_params      MEDIUMTEXT NOT NULL DEFAULT (''),
    rtd_uuid        VARCHAR(50) NOT NULL DEFAULT '',
    rtd_autorefresh INT NOT NULL DEFAULT 0,
    rtd_extra_info  MEDIUMTEXT NOT NULL DEFAULT (''),
    PRIMARY KEY (rtd_id),
    KEY (rtd_user_id)
) ENGINE = InnoDB COMMENT = 'Saved live-data views';

CREATE TABLE tbl_reports (
    rep_ref_id      INT NOT NULL DEFAULT 0,
    rep_caption     INT NOT NULL DEFAULT 0,
    rep_result_type INT NOT NULL DEFAULT 0,
    PRIMARY KEY (rep_ref_id)
) ENGINE = InnoDB COMMENT = 'Caption tag and result kind of each report';

CREATE TABLE cust_reports (
    rep_id      INT NOT NULL AUTO_INCREMENT,
    rep_name    VARCHAR(200) NOT NULL DEFAULT '',
    rep_ename   VARCHAR(200) NOT NULL DEFAULT '',
    rep_type    INT NOT NULL DEFAULT 0,
    auto_params MEDIUMTEXT NOT NULL DEFAULT (''),
    MenuName    VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (rep_id)
) ENGINE = InnoDB COMMENT = 'Reports saved with their parameters';

CREATE TABLE auto_reporting (
    auto_id   INT NOT NULL AUTO_INCREMENT,
    auto_name VARCHAR(200) NOT NULL DEFAULT '',
    auto_mail VARCHAR(512) NOT NULL DEFAULT '',
    PRIMARY KEY (auto_id)
) ENGINE = InnoDB COMMENT = 'Reports sent by mail';

CREATE TABLE scheduletask_tbl (
    sch_id   INT NOT NULL AUTO_INCREMENT,
    sch_Name VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (sch_id)
) ENGINE = InnoDB COMMENT = 'Scheduled tasks';

CREATE TABLE fastrep (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Print layouts';

CREATE TABLE fastrep_update (
    id INT NOT NULL AUTO_INCREMENT,
    PRIMARY KEY (id)
) ENGINE = InnoDB COMMENT = 'Updates applied to print layouts';
