-- The numbers of bills. A series is a bill type with the types that its btype_billnumberingtype lists. Under the option
-- UseBillId all types share one series. With a series for each branch (the company's option or the type's) a branch
-- counts only its own bills; the main branch counts them all.

DELIMITER $$

-- The highest number of a series between two bounds, or NULL. With p_references it is the highest R_ID that is a
-- number. p_up_to, unless NULL, leaves out the bills dated after it.
DROP PROCEDURE IF EXISTS acc_HighestBillNumber$$
CREATE PROCEDURE acc_HighestBillNumber(
    p_type_id INT, p_branch_id INT, p_one_series BOOLEAN, p_per_branch BOOLEAN, p_references BOOLEAN, p_up_to DATE,
    p_from BIGINT, p_to BIGINT, OUT p_highest BIGINT)
BEGIN
    DECLARE v_type_id INT;
    DECLARE v_number BIGINT;
    DECLARE v_done BOOLEAN DEFAULT FALSE;
    DECLARE v_group TEXT DEFAULT (SELECT btype_billnumberingtype FROM bill_type WHERE BType_ID = p_type_id);
    DECLARE v_any_branch BOOLEAN DEFAULT p_branch_id = 0 OR NOT (
        p_per_branch OR EXISTS (SELECT 1 FROM bill_type WHERE BType_ID = p_type_id AND BType_BillSeriPerBranch = 'Y'));
    DECLARE v_types CURSOR FOR
        SELECT p_type_id UNION SELECT BType_ID FROM bill_type WHERE p_one_series OR acc_ListHas(v_group, BType_ID);
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;

    -- Type by type, so that each read stops at the first entry of the index.
    OPEN v_types;
    FETCH v_types INTO v_type_id;
    WHILE NOT v_done DO
        SET v_number = NULL;
        IF p_references THEN
            SELECT MAX(CAST(R_ID AS SIGNED)) INTO v_number
            FROM bill
            WHERE Bill_Type_ID = v_type_id AND R_ID REGEXP '^[0-9]{1,18}$'
              AND (v_any_branch OR bill_brid = p_branch_id) AND (p_up_to IS NULL OR Movement_Date <= p_up_to);
        ELSE
            SELECT bill_tid INTO v_number
            FROM bill
            WHERE Bill_Type_ID = v_type_id AND bill_tid BETWEEN p_from AND p_to
              AND (v_any_branch OR bill_brid = p_branch_id) AND (p_up_to IS NULL OR Movement_Date <= p_up_to)
            ORDER BY bill_tid DESC
            LIMIT 1;
        END IF;
        IF v_number > IFNULL(p_highest, 0) THEN
            SET p_highest = v_number;
        END IF;
        SET v_done = FALSE;
        FETCH v_types INTO v_type_id;
    END WHILE;
    CLOSE v_types;
END$$

-- The next number of a series, or p_start for its first bill. It only looks: acc_insup_bill takes the number.
-- p_next_key asks for the next Bill_ID instead, p_next_reference for the next R_ID.
-- With a date prefix (2405 and the start 24050001) only the numbers with that prefix count. When they run out, the
-- running part grows by a digit: 240510000 follows 24059999.
-- The session's branches are not used: a number depends on the bill's branch, not on who writes it.
DROP PROCEDURE IF EXISTS acc_GetBillNewID$$
CREATE PROCEDURE acc_GetBillNewID(
    p_type_id INT, p_start BIGINT, p_branch_id INT, p_session_branch_id INT, p_session_branches LONGTEXT,
    p_next_key BOOLEAN, p_next_reference BOOLEAN, p_up_to DATE, p_one_series BOOLEAN, p_per_branch BOOLEAN,
    p_prefix BIGINT, OUT p_number VARCHAR(20))
BEGIN
    DECLARE v_first BIGINT DEFAULT GREATEST(p_start, 1);
    DECLARE v_highest, v_scale BIGINT;

    IF p_next_key THEN
        SET v_highest = (SELECT MAX(Bill_ID) FROM bill);
    ELSEIF p_next_reference OR p_prefix <= 0 THEN
        CALL acc_HighestBillNumber(p_type_id, p_branch_id, p_one_series, p_per_branch, p_next_reference, p_up_to,
                                   1, 9223372036854775807, v_highest);
    ELSE
        SET v_scale = POW(10, GREATEST(CHAR_LENGTH(p_start) - CHAR_LENGTH(p_prefix), 1));
        SET v_first = IF(p_start DIV v_scale = p_prefix, p_start, p_prefix * v_scale + 1);
        widen: LOOP
            CALL acc_HighestBillNumber(p_type_id, p_branch_id, p_one_series, p_per_branch, FALSE, p_up_to,
                                       p_prefix * v_scale, (p_prefix + 1) * v_scale - 1, v_highest);
            IF v_highest IS NULL OR (v_highest + 1) DIV v_scale = p_prefix THEN
                LEAVE widen;
            END IF;
            SET v_first = p_prefix * v_scale * 10 + v_scale, v_scale = v_scale * 10;
        END LOOP;
    END IF;
    SET p_number = IFNULL(v_highest + 1, v_first);
END$$

DELIMITER ;
