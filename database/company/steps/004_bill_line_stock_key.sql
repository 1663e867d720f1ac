-- The stock valuation of the final accounts sums the lines of every bill that it admits: the key of a line's bill
-- also holds what that sum reads of the line (material, kind, level, stores and quantities), so that the lines are
-- summed from the key alone. It still finds the lines of a bill as before. A key that has these columns already is
-- left alone, in a form that both servers accept.
SET @present = (SELECT count(*) > 0 FROM information_schema.statistics
                WHERE table_schema = database() AND table_name = 'bill_detail' AND index_name = 'Bill_ID');
SET @missing = (SELECT count(*) = 0 FROM information_schema.statistics
                WHERE table_schema = database() AND table_name = 'bill_detail' AND index_name = 'Bill_ID'
                  AND column_name = 'Mat_Gift');
SET @statement = IF(@missing,
                    concat('ALTER TABLE bill_detail ', IF(@present, 'DROP KEY Bill_ID, ', ''),
                           'ADD KEY Bill_ID (Bill_ID, Process_Material_ID, Is_Process, Process_Id, per_level, ',
                           'Store_From_ID, Store_To_ID, Amount, Mat_Gift)'),
                    'DO 0');
PREPARE step FROM @statement;
EXECUTE step;
DEALLOCATE PREPARE step;
