-- Walks over any table whose rows name their father: branches, accounts, classes, stores, cost centres, groups.
-- None of them loops when the father links do, as they may on the main branch, which can be its own father.

DELIMITER $$

-- A node and all that lies below it: p_list holds the node first and the others by id, p_count their number.
--
-- A row whose p_group_column equals p_group_value is a group. Its members, listed in p_group_table, count as its sons.
-- p_separator is empty for commas; a double quote keeps the commas and wraps each id ("3","7").
-- p_condition is SQL written by the program, such as " and Storage_ID in (3,7)". It keeps only the rows that meet it,
-- and only then can the list be empty. p_relation and p_relation_column are reserved; callers pass empty texts.
DROP PROCEDURE IF EXISTS acc_GetBranch$$
CREATE PROCEDURE acc_GetBranch(
    p_id INT, p_table VARCHAR(200), p_id_column VARCHAR(200), p_father_column VARCHAR(200),
    p_relation TEXT, p_relation_column TEXT,
    p_group_value INT, p_group_column VARCHAR(200), p_group_table VARCHAR(200), p_group_father_column VARCHAR(200),
    p_group_member_column VARCHAR(200),
    p_separator VARCHAR(20), p_condition LONGTEXT, OUT p_list LONGTEXT, OUT p_count INT)
BEGIN
    DECLARE v_table TEXT DEFAULT acc_QuoteName(p_table);
    DECLARE v_id TEXT DEFAULT acc_QuoteName(p_id_column);
    DECLARE v_members, v_filter LONGTEXT DEFAULT '';

    IF p_group_column <> '' AND p_group_table <> '' THEN
        SET v_members = CONCAT(
            ' UNION SELECT link.', acc_QuoteName(p_group_member_column), ' FROM tree',
            ' JOIN ', v_table, ' AS grp ON grp.', v_id, ' = tree.node_id',
            ' AND grp.', acc_QuoteName(p_group_column), ' = ', p_group_value,
            ' JOIN ', acc_QuoteName(p_group_table), ' AS link',
            ' ON link.', acc_QuoteName(p_group_father_column), ' = tree.node_id');
    END IF;
    IF TRIM(p_condition) <> '' THEN
        SET v_filter = CONCAT(
            ' WHERE node_id IN (SELECT ', v_id, ' FROM ', v_table, ' WHERE TRUE ', p_condition, ')');
    END IF;

    CALL acc_Run(CONCAT(
        'WITH RECURSIVE tree (node_id) AS (SELECT CAST(', p_id, ' AS DECIMAL(19))',
        ' UNION SELECT son.', v_id, ' FROM tree',
        ' JOIN ', v_table, ' AS son ON son.', acc_QuoteName(p_father_column), ' = tree.node_id', v_members, ')',
        ' SELECT GROUP_CONCAT(node_id ORDER BY node_id <> ', p_id, ', node_id), COUNT(*)',
        ' INTO @acc_list, @acc_count FROM tree', v_filter));
    SET p_list = IFNULL(@acc_list, ''), p_count = @acc_count;

    IF p_separator = '"' AND p_count > 0 THEN
        SET p_list = CONCAT('"', REPLACE(p_list, ',', '","'), '"');
    ELSEIF p_separator <> '' THEN
        SET p_list = REPLACE(p_list, ',', p_separator);
    END IF;
END$$

-- A node and its fathers, nearest first, as a comma list; p_count is their number.
DROP PROCEDURE IF EXISTS acc_GetFatherList$$
CREATE PROCEDURE acc_GetFatherList(
    p_id INT, p_id_column VARCHAR(200), p_father_column VARCHAR(200), p_table VARCHAR(200),
    OUT p_list LONGTEXT, OUT p_count INT)
BEGIN
    DECLARE v_table TEXT DEFAULT acc_QuoteName(p_table);
    DECLARE v_id TEXT DEFAULT acc_QuoteName(p_id_column);

    SET p_list = p_id, p_count = 1, @acc_node = p_id;
    climb: LOOP
        CALL acc_Run(CONCAT(
            'SET @acc_node = (SELECT father.', v_id, ' FROM ', v_table, ' AS son JOIN ', v_table, ' AS father',
            ' ON father.', v_id, ' = son.', acc_QuoteName(p_father_column), ' WHERE son.', v_id, ' = ', @acc_node, ')'));
        IF @acc_node IS NULL OR acc_ListHas(p_list, @acc_node) THEN
            LEAVE climb;
        END IF;
        SET p_list = CONCAT(p_list, ',', @acc_node), p_count = p_count + 1;
    END LOOP;
END$$

-- 1 when p_node is p_root or lies below it, else 0.
DROP PROCEDURE IF EXISTS acc_id_is_in_fatherlist$$
CREATE PROCEDURE acc_id_is_in_fatherlist(
    p_root INT, p_node INT, p_id_column VARCHAR(200), p_father_column VARCHAR(200), p_table VARCHAR(200),
    OUT p_result INT)
BEGIN
    DECLARE v_fathers LONGTEXT;
    DECLARE v_count INT;

    CALL acc_GetFatherList(p_node, p_id_column, p_father_column, p_table, v_fathers, v_count);
    SET p_result = acc_ListHas(v_fathers, p_root);
END$$

-- Raises or lowers by one the son count of a row's father. A top row changes nothing, and a count stops at 0.
DROP PROCEDURE IF EXISTS acc_ChangeSonsCount$$
CREATE PROCEDURE acc_ChangeSonsCount(
    p_id INT, p_table VARCHAR(200), p_id_column VARCHAR(200), p_father_column VARCHAR(200),
    p_sons_column VARCHAR(200), p_raise BOOLEAN)
BEGIN
    DECLARE v_table TEXT DEFAULT acc_QuoteName(p_table);
    DECLARE v_id TEXT DEFAULT acc_QuoteName(p_id_column);
    DECLARE v_sons TEXT DEFAULT CONCAT('father.', acc_QuoteName(p_sons_column));

    CALL acc_Run(CONCAT(
        'UPDATE ', v_table, ' AS son JOIN ', v_table, ' AS father',
        ' ON father.', v_id, ' = son.', acc_QuoteName(p_father_column),
        ' SET ', v_sons, ' = GREATEST(', v_sons, IF(p_raise, ' + 1', ' - 1'), ', 0)',
        ' WHERE son.', v_id, ' = ', p_id, ' AND father.', v_id, ' <> 0'));
END$$

DELIMITER ;
