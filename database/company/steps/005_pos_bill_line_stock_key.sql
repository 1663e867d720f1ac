-- The lines of the point of sale keep the keys of the bill lines that they mirror: the key of a line's bill holds the
-- same columns as that of bill_detail. A key that has these columns already is left alone, in a form that both
-- servers accept.
SET @present = (SELECT count(*) > 0 FROM information_schema.statistics
                WHERE table_schema = database() AND table_name = 'pos_bill_detail' AND index_name = 'Bill_ID');
SET @missing = (SELECT count(*) = 0 FROM information_schema.statistics
                WHERE table_schema = database() AND table_name = 'pos_bill_detail' AND index_name = 'Bill_ID'
                  AND column_name = 'Mat_Gift');
SET @statement = IF(@missing,
                    concat('ALTER TABLE pos_bill_detail ', IF(@present, 'DROP KEY Bill_ID, ', ''),
                           'ADD KEY Bill_ID (Bill_ID, Process_Material_ID, Is_Process, Process_Id, per_level, ',
                           'Store_From_ID, Store_To_ID, Amount, Mat_Gift)'),
                    'DO 0');
PREPARE step FROM @statement;
EXECUTE step;
DEALLOCATE PREPARE step;
