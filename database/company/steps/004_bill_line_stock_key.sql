-- The stock valuation of the final accounts sums the lines of every bill that it admits: the key of a line's bill
-- also holds what that sum reads of the line (material, kind, level, stores and quantities), so that the lines are
-- summed from the key alone. It still finds the lines of a bill as before. The lines of the point of sale keep the
-- keys of the bill lines that they mirror. A key that has these columns already is left alone, in a form that both
-- servers accept.
DROP PROCEDURE IF EXISTS step_widen_bill_key;
DELIMITER $$
CREATE PROCEDURE step_widen_bill_key(IN lines_table VARCHAR(64))
BEGIN
    DECLARE present INT DEFAULT 0;
    DECLARE widened INT DEFAULT 0;
    SELECT count(*), count(CASE WHEN column_name = 'Mat_Gift' THEN 1 END) INTO present, widened
    FROM information_schema.statistics
    WHERE table_schema = database() AND table_name = lines_table AND index_name = 'Bill_ID';
    IF widened = 0 THEN
        SET @statement = concat('ALTER TABLE ', lines_table, IF(present > 0, ' DROP KEY Bill_ID,', ''),
                                ' ADD KEY Bill_ID (Bill_ID, Process_Material_ID, Is_Process, Process_Id, per_level, ',
                                'Store_From_ID, Store_To_ID, Amount, Mat_Gift)');
        PREPARE step FROM @statement;
        EXECUTE step;
        DEALLOCATE PREPARE step;
    END IF;
END$$
DELIMITER ;
CALL step_widen_bill_key('bill_detail');
CALL step_widen_bill_key('pos_bill_detail');
DROP PROCEDURE step_widen_bill_key;
