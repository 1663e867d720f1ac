-- A return of a sale gives back what the sale's rounding gives on all that its returns took, less what the other
-- returns of it carry. Each line of a return keeps so what its bill took of its sale's rounding, in the bill's currency:
-- of the lines' prices, of their own discounts, of their own additions and of the VAT added on top of them; the first
-- line of each sale on a return carries that sale's part, the others nothing. A line stored before has none (NULL):
-- a return beside it takes its part beside the returns stored before it, as it did.
DROP PROCEDURE IF EXISTS step_add_return_roundings;
DELIMITER $$
CREATE PROCEDURE step_add_return_roundings(IN lines_table VARCHAR(64))
BEGIN
    DECLARE present INT DEFAULT 0;
    SELECT count(*) INTO present
    FROM information_schema.columns
    WHERE table_schema = database() AND table_name = lines_table AND column_name = 'bd_backround';
    IF present = 0 THEN
        SET @statement = concat('ALTER TABLE ', lines_table,
                                ' ADD COLUMN bd_backround DECIMAL(28,10) NULL DEFAULT NULL,',
                                ' ADD COLUMN bd_backrounddisc DECIMAL(28,10) NULL DEFAULT NULL,',
                                ' ADD COLUMN bd_backroundadd DECIMAL(28,10) NULL DEFAULT NULL,',
                                ' ADD COLUMN bd_backroundvat DECIMAL(28,10) NULL DEFAULT NULL');
        PREPARE step FROM @statement;
        EXECUTE step;
        DEALLOCATE PREPARE step;
    END IF;
END$$
DELIMITER ;
CALL step_add_return_roundings('bill_detail');
CALL step_add_return_roundings('pos_bill_detail');
DROP PROCEDURE step_add_return_roundings;
