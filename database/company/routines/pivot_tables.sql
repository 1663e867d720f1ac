-- Cross tables of a work table, for the reports whose columns are the members of one of their dimensions.

DELIMITER $$

-- The characters of a text that a name may hold: those of the Basic Multilingual Plane but U+0000, as one line.
DROP FUNCTION IF EXISTS acc_NameCharacters$$
CREATE FUNCTION acc_NameCharacters(p_text TEXT CHARACTER SET utf8mb4) RETURNS VARCHAR(512) CHARACTER SET utf8mb4
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_text VARCHAR(512) CHARACTER SET utf8mb4 DEFAULT LEFT(IFNULL(p_text, ''), 512);
    DECLARE v_kept VARCHAR(512) CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE v_character VARCHAR(1) CHARACTER SET utf8mb4;
    DECLARE v_position INT DEFAULT 1;

    WHILE v_position <= CHAR_LENGTH(v_text) DO
        SET v_character = SUBSTRING(v_text, v_position, 1);
        IF v_character IN ('\n', '\r', '\t') THEN
            SET v_kept = CONCAT(v_kept, ' ');
        ELSEIF LENGTH(v_character) < 4 AND v_character <> CHAR(0 USING utf8mb4) THEN
            SET v_kept = CONCAT(v_kept, v_character);
        END IF;
        SET v_position = v_position + 1;
    END WHILE;
    RETURN v_kept;
END$$

-- The label of a column whose caption is user text: trimmed, within the 64 characters of a name, never empty, and
-- unlike every label already in acc_pivot_labels (in the case-blind way in which a client finds fields).
DROP FUNCTION IF EXISTS acc_PivotLabel$$
CREATE FUNCTION acc_PivotLabel(p_text TEXT CHARACTER SET utf8mb4, p_fallback TEXT CHARACTER SET utf8mb4)
    RETURNS VARCHAR(64) CHARACTER SET utf8mb4
    NOT DETERMINISTIC MODIFIES SQL DATA
BEGIN
    DECLARE v_base VARCHAR(512) CHARACTER SET utf8mb4 DEFAULT TRIM(acc_NameCharacters(p_text));
    DECLARE v_label VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_suffix VARCHAR(20);
    DECLARE v_count INT DEFAULT 1;

    IF v_base = '' THEN
        SET v_base = TRIM(acc_NameCharacters(p_fallback));
    END IF;
    IF v_base = '' THEN
        SET v_base = '-';
    END IF;
    SET v_label = TRIM(LEFT(v_base, 64));
    WHILE EXISTS (SELECT 1 FROM acc_pivot_labels WHERE pivot_label = v_label) DO
        SET v_count = v_count + 1;
        SET v_suffix = CONCAT(' (', v_count, ')');
        SET v_label = CONCAT(TRIM(LEFT(v_base, 64 - CHAR_LENGTH(v_suffix))), v_suffix);
    END WHILE;
    INSERT INTO acc_pivot_labels (pivot_label) VALUES (v_label);
    RETURN v_label;
END$$

-- Turns the work table p_source into a cross table, as one result set: a row for each member of the row dimension
-- (its name first), a column for each member of the column dimension, each in the order of its order field and then
-- of its id, and in each cell the sum of p_value over the source rows of that pair (NULL where there are none).
-- With p_totals each row ends in its total and a last row, named p_total_caption, holds the column totals. Members
-- are told apart by their ids; their names are user text and become column labels as acc_PivotLabel says. An empty
-- source gives an empty result.
DROP PROCEDURE IF EXISTS acc_pivot_tables$$
CREATE PROCEDURE acc_pivot_tables(
    p_column_name VARCHAR(200), p_column_id VARCHAR(200), p_column_order VARCHAR(200), p_row_name VARCHAR(200),
    p_row_id VARCHAR(200), p_row_order VARCHAR(200), p_value VARCHAR(200), p_source VARCHAR(200), p_totals BOOLEAN,
    p_total_caption VARCHAR(512))
BEGIN
    DECLARE v_source VARCHAR(210) DEFAULT acc_QuoteName(p_source);
    DECLARE v_column_id VARCHAR(210) DEFAULT acc_QuoteName(p_column_id);
    DECLARE v_value VARCHAR(210) DEFAULT acc_QuoteName(p_value);
    DECLARE v_position INT;
    DECLARE v_member TEXT CHARACTER SET utf8mb4;
    DECLARE v_name TEXT CHARACTER SET utf8mb4;
    DECLARE v_cell VARCHAR(40);
    DECLARE v_cells LONGTEXT CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE v_sums LONGTEXT DEFAULT '';
    DECLARE v_labelled LONGTEXT CHARACTER SET utf8mb4 DEFAULT '';
    DECLARE v_total_label VARCHAR(64) CHARACTER SET utf8mb4;
    DECLARE v_done BOOLEAN DEFAULT FALSE;
    DECLARE v_members CURSOR FOR
        SELECT member_position, QUOTE(member_id), member_name FROM acc_pivot_members ORDER BY member_position;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;

    DROP TEMPORARY TABLE IF EXISTS acc_pivot_members, acc_pivot_labels, acc_pivot_rows, acc_pivot_sums;
    CREATE TEMPORARY TABLE acc_pivot_labels (pivot_label VARCHAR(64) NOT NULL, PRIMARY KEY (pivot_label));
    CALL acc_Run(CONCAT(
        'CREATE TEMPORARY TABLE acc_pivot_members (PRIMARY KEY (member_position)) AS ',
        'SELECT ROW_NUMBER() OVER (ORDER BY MIN(', acc_QuoteName(p_column_order), '), ', v_column_id,
        ') AS member_position, ', v_column_id, ' AS member_id, CAST(IFNULL(MIN(', acc_QuoteName(p_column_name),
        '), '''') AS CHAR(512)) AS member_name FROM ', v_source, ' GROUP BY ', v_column_id));

    -- The first column and the totals keep their labels; members give way to them.
    SET v_labelled = CONCAT('acc_pivot_name AS `', REPLACE(acc_PivotLabel(p_row_name, ''), '`', '``'), '`');
    IF p_totals THEN
        SET v_total_label = acc_PivotLabel(p_total_caption, 'Total');
    END IF;

    OPEN v_members;
    FETCH v_members INTO v_position, v_member, v_name;
    WHILE NOT v_done DO
        SET v_cell = CONCAT('acc_pivot_cell', v_position);
        SET v_cells = CONCAT(v_cells, ', SUM(IF(', v_column_id, ' <=> ', v_member, ', ', v_value, ', NULL)) AS ', v_cell);
        SET v_sums = CONCAT(v_sums, ', SUM(', v_cell, ')');
        SET v_labelled = CONCAT(v_labelled, ', ', v_cell, ' AS `',
                                REPLACE(acc_PivotLabel(v_name, TRIM(BOTH '''' FROM v_member)), '`', '``'), '`');
        FETCH v_members INTO v_position, v_member, v_name;
    END WHILE;
    CLOSE v_members;

    CALL acc_Run(CONCAT(
        'CREATE TEMPORARY TABLE acc_pivot_rows AS SELECT 0 AS acc_pivot_part, MIN(', acc_QuoteName(p_row_order),
        ') AS acc_pivot_order, ', acc_QuoteName(p_row_id), ' AS acc_pivot_id, CAST(IFNULL(MIN(',
        acc_QuoteName(p_row_name), '), '''') AS CHAR(512)) AS acc_pivot_name', v_cells, ', SUM(', v_value,
        ') AS acc_pivot_total FROM ', v_source, ' GROUP BY ', acc_QuoteName(p_row_id)));
    IF p_totals THEN
        SET v_labelled = CONCAT(v_labelled, ', acc_pivot_total AS `', REPLACE(v_total_label, '`', '``'), '`');
        -- A second table, since one temporary table cannot be read twice in a statement.
        CALL acc_Run(CONCAT(
            'CREATE TEMPORARY TABLE acc_pivot_sums AS SELECT 1 AS acc_pivot_part, NULL AS acc_pivot_order, ',
            'NULL AS acc_pivot_id, ', QUOTE(v_total_label), ' AS acc_pivot_name', v_sums,
            ', SUM(acc_pivot_total) FROM acc_pivot_rows HAVING COUNT(*) > 0'));
        CALL acc_Run(CONCAT('SELECT ', v_labelled, ' FROM (SELECT * FROM acc_pivot_rows UNION ALL ',
                            'SELECT * FROM acc_pivot_sums) acc_pivot ',
                            'ORDER BY acc_pivot_part, acc_pivot_order, acc_pivot_id'));
    ELSE
        CALL acc_Run(CONCAT('SELECT ', v_labelled, ' FROM acc_pivot_rows ORDER BY acc_pivot_order, acc_pivot_id'));
    END IF;
    DROP TEMPORARY TABLE IF EXISTS acc_pivot_members, acc_pivot_labels, acc_pivot_rows, acc_pivot_sums;
END$$

DELIMITER ;
