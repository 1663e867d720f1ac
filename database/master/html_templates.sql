-- The HTML pages delivered with the program. Installing a newer version replaces them.

CREATE TABLE IF NOT EXISTS html_templates (
    html_id   INT NOT NULL,
    html_name VARCHAR(200) NOT NULL DEFAULT '',
    html_text MEDIUMTEXT NOT NULL DEFAULT (''),
    PRIMARY KEY (html_id)
) ENGINE = InnoDB COMMENT = 'HTML pages for documents that are sent by mail';

REPLACE INTO html_templates (html_id, html_name, html_text) VALUES
    (1, 'Document', '<!DOCTYPE html><html><head><meta charset="utf-8"><title>{title}</title></head><body dir="auto"><h1>{title}</h1>{body}</body></html>');
