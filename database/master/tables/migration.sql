CREATE TABLE update_company (
    update_id   INT NOT NULL,
    update_time DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (update_id)
) ENGINE = InnoDB COMMENT = 'The migration steps that were completed';
