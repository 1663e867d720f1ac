-- The activity logs of the restaurant and the points of sale are read by the kind of action and its day. A key that
-- is there already is left alone, in a form that both servers accept.
SET @missing = (SELECT count(*) = 0 FROM information_schema.statistics
                WHERE table_schema = database() AND table_name = 'res_activitylog' AND index_name = 'rml_recordtype');
SET @statement = IF(@missing, 'ALTER TABLE res_activitylog ADD KEY rml_recordtype (rml_recordtype, rml_datetime)',
                    'DO 0');
PREPARE step FROM @statement;
EXECUTE step;
DEALLOCATE PREPARE step;

SET @missing = (SELECT count(*) = 0 FROM information_schema.statistics
                WHERE table_schema = database() AND table_name = 'res_activitylog' AND index_name = 'rml_tbid');
SET @statement = IF(@missing, 'ALTER TABLE res_activitylog ADD KEY rml_tbid (rml_tbid)', 'DO 0');
PREPARE step FROM @statement;
EXECUTE step;
DEALLOCATE PREPARE step;

SET @missing = (SELECT count(*) = 0 FROM information_schema.statistics
                WHERE table_schema = database() AND table_name = 'pos_activitylog' AND index_name = 'pml_recordtype');
SET @statement = IF(@missing, 'ALTER TABLE pos_activitylog ADD KEY pml_recordtype (pml_recordtype, pml_datetime)',
                    'DO 0');
PREPARE step FROM @statement;
EXECUTE step;
DEALLOCATE PREPARE step;
