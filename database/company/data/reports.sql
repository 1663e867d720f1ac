-- One statement for each report: its number, the tag of its caption, and its kind of result (0 all, 1 grid, 2 total).
INSERT INTO tbl_reports VALUES (765, 8736, 1);
INSERT INTO tbl_reports VALUES (509, 1895, 1);
INSERT INTO tbl_reports VALUES (42, 173, 1);
INSERT INTO tbl_reports VALUES (201, 138, 1);
INSERT INTO tbl_reports VALUES (524, 2601, 1);
INSERT INTO tbl_reports VALUES (539, 2606, 1);
INSERT INTO tbl_reports VALUES (737, 1896, 1);
INSERT INTO tbl_reports VALUES (25, 6, 0);
INSERT INTO tbl_reports VALUES (26, 224, 1);
INSERT INTO tbl_reports VALUES (63, 7, 1);
INSERT INTO tbl_reports VALUES (187, 1619, 1);
INSERT INTO tbl_reports VALUES (488, 1928, 0);
INSERT INTO tbl_reports VALUES (597, 1979, 1);
INSERT INTO tbl_reports VALUES (740, 8356, 1);
INSERT INTO tbl_reports VALUES (878, 9177, 1);
INSERT INTO tbl_reports VALUES (13, 510, 1);
INSERT INTO tbl_reports VALUES (710, 2086, 1);
