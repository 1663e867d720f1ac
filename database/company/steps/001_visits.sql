CREATE TABLE IF NOT EXISTS tarvo_visits (
    vst_id             INT NOT NULL AUTO_INCREMENT,
    dev_id             INT NOT NULL DEFAULT 0,
    cli_id             INT NOT NULL DEFAULT 0,
    vst_client_accid   INT NOT NULL DEFAULT 0,
    usr_id             INT NOT NULL DEFAULT 0,
    vst_type           INT NOT NULL DEFAULT 0,
    vst_indate         DATETIME NOT NULL DEFAULT '1899-12-30',
    vst_outdate        DATETIME NULL,
    vst_status         INT NOT NULL DEFAULT 0,
    vst_note           VARCHAR(512) NOT NULL DEFAULT '',
    vst_notsalereasons VARCHAR(1000) NOT NULL DEFAULT '',
    vst_uuid           VARCHAR(50) NOT NULL DEFAULT '',
    PRIMARY KEY (vst_id),
    KEY (dev_id, vst_status),
    KEY (cli_id, vst_indate),
    KEY (usr_id),
    KEY (vst_indate),
    KEY (vst_uuid)
) ENGINE = InnoDB COMMENT = 'Visits of delegates; vst_status is 1 open, 0 closed, -1 closed without events';

CREATE TABLE IF NOT EXISTS tarvo_events (
    eve_id       INT NOT NULL AUTO_INCREMENT,
    vst_id       INT NOT NULL DEFAULT 0,
    eve_Type     INT NOT NULL DEFAULT 0,
    eve_orgin_Id INT NOT NULL DEFAULT 0,
    eve_Date     DATETIME NOT NULL DEFAULT '1899-12-30',
    eve_Note     VARCHAR(512) NOT NULL DEFAULT '',
    PRIMARY KEY (eve_id),
    KEY (vst_id),
    KEY (eve_Type, eve_orgin_Id)
) ENGINE = InnoDB COMMENT = 'The documents and notes made during a visit';
