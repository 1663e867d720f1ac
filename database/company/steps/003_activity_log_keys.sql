-- The activity logs of the restaurant and the points of sale are read by the kind of action and its day.
ALTER TABLE res_activitylog ADD KEY rml_recordtype (rml_recordtype, rml_datetime);
ALTER TABLE res_activitylog ADD KEY rml_tbid (rml_tbid);
ALTER TABLE pos_activitylog ADD KEY pml_recordtype (pml_recordtype, pml_datetime);
