-- Options and custom fields.

CREATE TABLE a_options (
    OP_Var   VARCHAR(100) NOT NULL DEFAULT '',
    OP_Value MEDIUMTEXT NOT NULL DEFAULT (''),
    PRIMARY KEY (OP_Var)
) ENGINE = InnoDB COMMENT = 'Options of the company';

CREATE TABLE branch_a_options LIKE a_options;
ALTER TABLE branch_a_options COMMENT = 'Options of this site, which are not replicated';

CREATE TABLE temp_a_options LIKE a_options;
ALTER TABLE temp_a_options COMMENT = 'Short-lived values';

CREATE TABLE user_options (
    USER_ID       INT NOT NULL DEFAULT 0,
    CONTROL_ID    INT NOT NULL DEFAULT 0,
    CONTROL_VALUE MEDIUMTEXT NOT NULL DEFAULT (''),
    PRIMARY KEY (USER_ID, CONTROL_ID)
) ENGINE = InnoDB COMMENT = 'Options of a user; user 0 holds those shared by all';

CREATE TABLE branch_user_options LIKE user_options;
ALTER TABLE branch_user_options COMMENT = 'Options of a user at this site';

CREATE TABLE controls_options (
    USER_ID                INT NOT NULL DEFAULT 0,
    CONTROL_ID             INT NOT NULL DEFAULT 0,
    CONTROL_VALUE          MEDIUMTEXT NOT NULL DEFAULT (''),
    COMPUTER_NAME          VARCHAR(200) NOT NULL DEFAULT '',
    controls_options_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (controls_options_rowid),
    KEY (CONTROL_ID, COMPUTER_NAME)
) ENGINE = InnoDB COMMENT = 'Options of one computer';

CREATE TABLE terms (
    frm_term    VARCHAR(255) NOT NULL DEFAULT '',
    to_term     VARCHAR(255) NOT NULL DEFAULT '',
    terms_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE,
    PRIMARY KEY (terms_rowid)
) ENGINE = InnoDB COMMENT = 'Words that this company replaces in the user texts; the first row wins';

CREATE TABLE custom_fields (
    CustomFields_ID            INT NOT NULL AUTO_INCREMENT,
    CustomFields_uuid          VARCHAR(50) NOT NULL DEFAULT '',
    CustomFields_FieldName     VARCHAR(200) NOT NULL DEFAULT '',
    CustomFields_Name          VARCHAR(200) NOT NULL DEFAULT '',
    CustomFields_EName         VARCHAR(200) NOT NULL DEFAULT '',
    CustomFields_Type          INT NOT NULL DEFAULT 0,
    CustomFields_ENumValues    MEDIUMTEXT NOT NULL DEFAULT (''),
    CustomFields_DefVal        VARCHAR(100) NOT NULL DEFAULT '',
    CustomFields_Reciure       CHAR(1) NOT NULL DEFAULT 'N',
    CustomFields_Unique        CHAR(1) NOT NULL DEFAULT 'N',
    CustomFields_GroupId       INT NOT NULL DEFAULT 0,
    CustomFields_Index         INT NOT NULL DEFAULT 0,
    CustomFields_DisplayLineNo INT NOT NULL DEFAULT 0,
    CustomFields_DisplayWidth  INT NOT NULL DEFAULT 0,
    CustomFields_CardID        INT NOT NULL DEFAULT 0,
    CustomFields_length        INT NOT NULL DEFAULT 0,
    PRIMARY KEY (CustomFields_ID),
    KEY (CustomFields_CardID)
) ENGINE = InnoDB COMMENT = 'Definitions of the columns that a company adds to its cards';

CREATE TABLE custom_fields_groups (
    CustomFieldsGroups_ID            INT NOT NULL AUTO_INCREMENT,
    CustomFieldsGroups_Name          VARCHAR(200) NOT NULL DEFAULT '',
    CustomFieldsGroups_EName         VARCHAR(200) NOT NULL DEFAULT '',
    CustomFieldsGroups_FatherGroupId INT NOT NULL DEFAULT 0,
    CustomFieldsGroups_CardID        INT NOT NULL DEFAULT 0,
    PRIMARY KEY (CustomFieldsGroups_ID)
) ENGINE = InnoDB COMMENT = 'Groups of custom fields';

CREATE TABLE attachments (
    att_id           INT NOT NULL AUTO_INCREMENT,
    att_uuid         VARCHAR(50) NOT NULL DEFAULT '',
    att_filename     VARCHAR(512) NOT NULL DEFAULT '',
    att_fileuuid     VARCHAR(100) NOT NULL DEFAULT '',
    att_uId          INT NOT NULL DEFAULT 0,
    att_fileorigin   INT NOT NULL DEFAULT 0,
    att_fileoriginid INT NOT NULL DEFAULT 0,
    per_level        INT NOT NULL DEFAULT 0,
    att_extref1      INT NOT NULL DEFAULT 0,
    att_extref2      INT NOT NULL DEFAULT 0,
    PRIMARY KEY (att_id),
    KEY (att_fileorigin, att_fileoriginid),
    KEY (att_uuid)
) ENGINE = InnoDB COMMENT = 'Files attached to cards and documents';
