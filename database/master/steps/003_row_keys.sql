-- Every table has a primary key: a cluster of servers applies the change of a row by it, and one that is run strictly
-- refuses a table without it. The list of backups has no key of its own, so it gets an invisible counter, which
-- `select *` and an insert without a list of columns pass over; it numbers the rows in the order in which they were
-- written, and every row stays. A table that has a primary key already is left alone.
SET @missing = (SELECT count(*) = 0 FROM information_schema.table_constraints
                WHERE table_schema = database() AND table_name = 'company_backup' AND constraint_type = 'PRIMARY KEY');
SET @statement = IF(@missing, 'ALTER TABLE company_backup ADD COLUMN company_backup_rowid BIGINT NOT NULL AUTO_INCREMENT INVISIBLE, ADD PRIMARY KEY (company_backup_rowid)', 'DO 0');
PREPARE step FROM @statement;
EXECUTE step;
DEALLOCATE PREPARE step;
