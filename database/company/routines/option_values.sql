-- Single options. The company's are rows (OP_Var, OP_Value) of a_options, branch_a_options or temp_a_options; a user's
-- are rows (USER_ID, CONTROL_ID, CONTROL_VALUE) of any table of that shape.

DELIMITER $$

-- The stored value of an option, or p_default when it has no row.
DROP PROCEDURE IF EXISTS acc_GetOption$$
CREATE PROCEDURE acc_GetOption(p_key TEXT, p_default LONGTEXT, p_table VARCHAR(200), OUT p_value LONGTEXT)
BEGIN
    SET @acc_key = p_key;
    CALL acc_Run(CONCAT(
        'SET @acc_value = (SELECT OP_Value FROM ', acc_QuoteName(p_table), ' WHERE OP_Var = @acc_key LIMIT 1)'));
    SET p_value = @acc_value;
    SET p_value = IFNULL(p_value, p_default);
END$$

-- Stores an option, whether it has a row or not.
DROP PROCEDURE IF EXISTS acc_SaveOption$$
CREATE PROCEDURE acc_SaveOption(p_key TEXT, p_value LONGTEXT, p_table VARCHAR(200))
BEGIN
    SET @acc_key = p_key, @acc_value = IFNULL(p_value, '');
    CALL acc_Run(CONCAT(
        'INSERT INTO ', acc_QuoteName(p_table), ' (OP_Var, OP_Value) VALUES (@acc_key, @acc_value)',
        ' ON DUPLICATE KEY UPDATE OP_Value = @acc_value'));
END$$

-- A user's stored value of an option, or p_default. p_table may be "database.table". User 0 stands for everyone.
DROP PROCEDURE IF EXISTS acc_ReadUserOption$$
CREATE PROCEDURE acc_ReadUserOption(
    p_control_id INT, p_default LONGTEXT, p_user_id INT, p_table VARCHAR(200), OUT p_value LONGTEXT)
BEGIN
    CALL acc_Run(CONCAT(
        'SET @acc_value = (SELECT CONTROL_VALUE FROM ', acc_QuoteName(p_table),
        ' WHERE USER_ID = ', p_user_id, ' AND CONTROL_ID = ', p_control_id, ' LIMIT 1)'));
    SET p_value = @acc_value;
    SET p_value = IFNULL(p_value, p_default);
END$$

DELIMITER ;
