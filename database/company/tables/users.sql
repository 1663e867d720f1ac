-- Users, their rights and the trail they leave.

CREATE TABLE user_permissions (
    User_Permissions_ID INT NOT NULL AUTO_INCREMENT,
    Name                VARCHAR(200) NOT NULL DEFAULT '',
    Father_Name         VARCHAR(200) NOT NULL DEFAULT '',
    Mother_Name         VARCHAR(200) NOT NULL DEFAULT '',
    Mobile              VARCHAR(100) NOT NULL DEFAULT '',
    Phone               VARCHAR(100) NOT NULL DEFAULT '',
    Address             VARCHAR(255) NOT NULL DEFAULT '',
    User_Name           VARCHAR(200) NOT NULL DEFAULT '',
    Password            VARCHAR(100) NOT NULL DEFAULT '',
    Host                VARCHAR(255) NOT NULL DEFAULT '%',
    User_Type           VARCHAR(100) NOT NULL DEFAULT '',
    Is_Active           CHAR(1) NOT NULL DEFAULT 'Y',
    Super_User          CHAR(1) NOT NULL DEFAULT 'N',
    Permision           MEDIUMTEXT NOT NULL DEFAULT (''),
    backup_password     VARCHAR(100) NOT NULL DEFAULT '',
    per_level           INT NOT NULL DEFAULT 0,
    user_tempid         INT NOT NULL DEFAULT 0,
    user_brid           INT NOT NULL DEFAULT 0,
    autoupdate_template CHAR(1) NOT NULL DEFAULT 'N',
    Perm_BranchCard     MEDIUMTEXT NOT NULL DEFAULT (''),
    Perm_AccCard        MEDIUMTEXT NOT NULL DEFAULT (''),
    Perm_CcCard         MEDIUMTEXT NOT NULL DEFAULT (''),
    Perm_ClassCard      MEDIUMTEXT NOT NULL DEFAULT (''),
    Perm_StorCard       MEDIUMTEXT NOT NULL DEFAULT (''),
    Path                LONGBLOB NULL,
    user_sign           LONGBLOB NULL,
    PRIMARY KEY (User_Permissions_ID),
    KEY (User_Name)
) ENGINE = InnoDB COMMENT = 'Users; row 1 is the administrator';

CREATE TABLE user_pertemplate (
    template_ID     INT NOT NULL AUTO_INCREMENT,
    Permision       MEDIUMTEXT NOT NULL DEFAULT (''),
    User_Type       VARCHAR(100) NOT NULL DEFAULT '',
    per_level       INT NOT NULL DEFAULT 0,
    Perm_BranchCard MEDIUMTEXT NOT NULL DEFAULT (''),
    Perm_AccCard    MEDIUMTEXT NOT NULL DEFAULT (''),
    Perm_CcCard     MEDIUMTEXT NOT NULL DEFAULT (''),
    Perm_ClassCard  MEDIUMTEXT NOT NULL DEFAULT (''),
    Perm_StorCard   MEDIUMTEXT NOT NULL DEFAULT (''),
    templateName    VARCHAR(200) NOT NULL DEFAULT '',
    templateeName   VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (template_ID)
) ENGINE = InnoDB COMMENT = 'Templates of user rights';

CREATE TABLE permission_details (
    user_id                  INT NOT NULL DEFAULT 0,
    permission               VARCHAR(255) NOT NULL DEFAULT '',
    per_type                 INT NOT NULL DEFAULT 0,
    per_type_det             INT NOT NULL DEFAULT 0,
    permission_details_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (permission_details_rowid),
    KEY (user_id, per_type, per_type_det)
) ENGINE = InnoDB COMMENT = 'Rights on document types; a template keeps its rows under its negative id';

CREATE TABLE user_privileges (
    privilege_no   INT NOT NULL DEFAULT 0,
    privilege_name VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (privilege_no)
) ENGINE = InnoDB COMMENT = 'The numbered privileges';

CREATE TABLE user_sign_type (
    sign_id           INT NOT NULL AUTO_INCREMENT,
    user_id           INT NOT NULL DEFAULT 0,
    sign_type         INT NOT NULL DEFAULT 0,
    sign_orgin_typeid INT NOT NULL DEFAULT 0,
    user_order        INT NOT NULL DEFAULT 0,
    PRIMARY KEY (sign_id),
    KEY (sign_type, sign_orgin_typeid)
) ENGINE = InnoDB COMMENT = 'Who signs a document type, and in which order';

CREATE TABLE user_sign (
    user_sign_id      INT NOT NULL AUTO_INCREMENT,
    user_sign_type    INT NOT NULL DEFAULT 0,
    user_sign_typeid  INT NOT NULL DEFAULT 0,
    sign_orgin_id     INT NOT NULL DEFAULT 0,
    user_sign_order   INT NOT NULL DEFAULT 0,
    sign_date         DATE NOT NULL DEFAULT '1899-12-30',
    sign_time         TIME NOT NULL DEFAULT '00:00:00',
    user_id           INT NOT NULL DEFAULT 0,
    user_sign_isAudit CHAR(1) NOT NULL DEFAULT 'N',
    sign_orgin_tid    BIGINT NOT NULL DEFAULT 0,
    sign_PreLevel     INT NOT NULL DEFAULT 0,
    PRIMARY KEY (user_sign_id),
    KEY (user_sign_type, sign_orgin_id)
) ENGINE = InnoDB COMMENT = 'Signatures on documents';

CREATE TABLE activety (
    ID                 INT NOT NULL AUTO_INCREMENT,
    User_Num           INT NOT NULL DEFAULT 0,
    Window_Num         INT NOT NULL DEFAULT 0,
    Activety_Type      INT NOT NULL DEFAULT 0,
    Activety_Date      DATE NOT NULL DEFAULT '1899-12-30',
    Activety_Time      TIME NOT NULL DEFAULT '00:00:00',
    activety_Tran_uuid VARCHAR(50) NOT NULL DEFAULT '',
    PRIMARY KEY (ID),
    KEY (Activety_Date),
    KEY (User_Num),
    KEY (activety_Tran_uuid)
) ENGINE = InnoDB COMMENT = 'What users did in which window';

CREATE TABLE temp (
    User_ID    INT NOT NULL DEFAULT 0,
    temp_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (temp_rowid)
) ENGINE = InnoDB COMMENT = 'Scratch rows of a user; a permanent table despite its name';
