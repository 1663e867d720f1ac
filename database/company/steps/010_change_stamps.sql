-- A stored bill, voucher or paper note counts its saves, and says who saved it last and when: a save of a document that
-- was opened before that refuses to overwrite what the other saved. The count tells two saves apart, whatever the clock
-- says. The point of sale's bills have the same columns.
-- A table that has them already is left alone, in a form that both servers accept.
DROP PROCEDURE IF EXISTS step_add_change_stamp;
DELIMITER $$
CREATE PROCEDURE step_add_change_stamp(IN stamped_table VARCHAR(64), IN prefix VARCHAR(16))
BEGIN
    DECLARE present INT DEFAULT 0;
    SELECT count(*) INTO present
    FROM information_schema.columns
    WHERE table_schema = database() AND table_name = stamped_table AND column_name = concat(prefix, '_changed_at');
    IF present = 0 THEN
        SET @statement = concat('ALTER TABLE ', stamped_table,
                                ' ADD COLUMN ', prefix, '_changes BIGINT NOT NULL DEFAULT 0,',
                                ' ADD COLUMN ', prefix, '_changed_by INT NOT NULL DEFAULT 0,',
                                ' ADD COLUMN ', prefix, '_changed_at DATETIME(6) NOT NULL DEFAULT ''1899-12-30''');
        PREPARE step FROM @statement;
        EXECUTE step;
        DEALLOCATE PREPARE step;
    END IF;
END$$
DELIMITER ;
CALL step_add_change_stamp('bill', 'bill');
CALL step_add_change_stamp('pos_bill', 'bill');
CALL step_add_change_stamp('acc_bonds', 'bn');
CALL step_add_change_stamp('paper_note', 'pn');
DROP PROCEDURE step_add_change_stamp;
