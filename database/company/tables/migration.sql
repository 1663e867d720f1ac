CREATE TABLE update_database (
    update_id   INT NOT NULL,
    update_time DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (update_id)
) ENGINE = InnoDB COMMENT = 'The migration steps that were completed';

CREATE TABLE installed_versions (
    part_name    VARCHAR(100) NOT NULL,
    part_version INT NOT NULL DEFAULT 0,
    part_digest  VARCHAR(64) NOT NULL DEFAULT '',
    PRIMARY KEY (part_name)
) ENGINE = InnoDB COMMENT = 'Versions of the program and of the script files that were last installed here';
