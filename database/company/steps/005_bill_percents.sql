-- A bill keeps the percents of its own discount and addition as they were shown, since their values, rounded to the
-- cent, do not give them back. The point of sale's bills have the same columns. A table that has them already is left
-- alone, in a form that both servers accept.
DROP PROCEDURE IF EXISTS step_add_bill_percents;
DELIMITER $$
CREATE PROCEDURE step_add_bill_percents(IN bills_table VARCHAR(64))
BEGIN
    DECLARE present INT DEFAULT 0;
    SELECT count(*) INTO present
    FROM information_schema.columns
    WHERE table_schema = database() AND table_name = bills_table AND column_name = 'bill_discountper';
    IF present = 0 THEN
        SET @statement = concat('ALTER TABLE ', bills_table,
                                ' ADD COLUMN bill_discountper DECIMAL(28,10) NOT NULL DEFAULT 0,',
                                ' ADD COLUMN bill_addper DECIMAL(28,10) NOT NULL DEFAULT 0');
        PREPARE step FROM @statement;
        EXECUTE step;
        DEALLOCATE PREPARE step;
    END IF;
END$$
DELIMITER ;
CALL step_add_bill_percents('bill');
CALL step_add_bill_percents('pos_bill');
DROP PROCEDURE step_add_bill_percents;
