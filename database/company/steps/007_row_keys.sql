-- Every table has a primary key: a cluster of servers applies the change of a row by it, and one that is run strictly
-- refuses a table without it. A table that has no key of its own gets an invisible counter, which `select *` and an
-- insert without a list of columns pass over, so that whatever reads and writes the table goes on as before. The
-- counter numbers the rows in the order in which they were written, and every row stays. A table that has a primary
-- key already is left alone, in a form that both servers accept.
DROP PROCEDURE IF EXISTS step_add_row_key;
DELIMITER $$
CREATE PROCEDURE step_add_row_key(IN keyed_table VARCHAR(64))
BEGIN
    IF EXISTS (SELECT 1 FROM information_schema.tables
               WHERE table_schema = database() AND table_name = keyed_table)
       AND NOT EXISTS (SELECT 1 FROM information_schema.table_constraints
                       WHERE table_schema = database() AND table_name = keyed_table
                         AND constraint_type = 'PRIMARY KEY') THEN
        SET @statement = concat('ALTER TABLE `', keyed_table, '` ADD COLUMN `', keyed_table,
                                '_rowid` BIGINT NOT NULL AUTO_INCREMENT INVISIBLE, ADD PRIMARY KEY (`', keyed_table,
                                '_rowid`)');
        PREPARE step FROM @statement;
        EXECUTE step;
        DEALLOCATE PREPARE step;
    END IF;
END$$
DELIMITER ;
CALL step_add_row_key('cc_acc');
CALL step_add_row_key('clientdsiclass');
CALL step_add_row_key('controls_options');
CALL step_add_row_key('currency_bulletin');
CALL step_add_row_key('insurance_class_det');
CALL step_add_row_key('material_additional');
CALL step_add_row_key('material_class_relations');
CALL step_add_row_key('mat_discount_det');
CALL step_add_row_key('packing_list_bills');
CALL step_add_row_key('packing_list_details');
CALL step_add_row_key('permission_details');
CALL step_add_row_key('pos_bill_post');
CALL step_add_row_key('process');
CALL step_add_row_key('pr_detail');
CALL step_add_row_key('pr_offer');
CALL step_add_row_key('res_matslimit');
CALL step_add_row_key('res_printer');
CALL step_add_row_key('sec_typedet');
CALL step_add_row_key('select_question_mats');
CALL step_add_row_key('shortcuts');
CALL step_add_row_key('supervisor_dels');
CALL step_add_row_key('taxes');
CALL step_add_row_key('tbnotes');
CALL step_add_row_key('tb_close');
CALL step_add_row_key('temp');
CALL step_add_row_key('terms');
DROP PROCEDURE step_add_row_key;
