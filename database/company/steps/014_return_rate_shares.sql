-- A return of a sale whose VAT is in its prices or added on top carries back, at each rate, what the sale's discount
-- and addition there give on all that its returns took, less what the other returns of it carry at that rate. Each
-- line of a return keeps so, in the bill's currency, what its bill took of its sale's discount and addition at the
-- line's rate and the VAT of each where the prices include it (nothing where the VAT is added on top, as it follows the
-- net); the first line of each sale at each rate on a return carries that part, the others
-- nothing. A line stored before has none (NULL): a return beside it takes its part at the rates beside the returns
-- stored before it, as it did.
DROP PROCEDURE IF EXISTS step_add_return_rate_shares;
DELIMITER $$
CREATE PROCEDURE step_add_return_rate_shares(IN lines_table VARCHAR(64))
BEGIN
    DECLARE present INT DEFAULT 0;
    SELECT count(*) INTO present
    FROM information_schema.columns
    WHERE table_schema = database() AND table_name = lines_table AND column_name = 'bd_backdisc';
    IF present = 0 THEN
        SET @statement = concat('ALTER TABLE ', lines_table,
                                ' ADD COLUMN bd_backdisc DECIMAL(28,10) NULL DEFAULT NULL,',
                                ' ADD COLUMN bd_backdiscvat DECIMAL(28,10) NULL DEFAULT NULL,',
                                ' ADD COLUMN bd_backadd DECIMAL(28,10) NULL DEFAULT NULL,',
                                ' ADD COLUMN bd_backaddvat DECIMAL(28,10) NULL DEFAULT NULL');
        PREPARE step FROM @statement;
        EXECUTE step;
        DEALLOCATE PREPARE step;
    END IF;
END$$
DELIMITER ;
CALL step_add_return_rate_shares('bill_detail');
CALL step_add_return_rate_shares('pos_bill_detail');
DROP PROCEDURE step_add_return_rate_shares;
