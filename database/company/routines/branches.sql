-- What a session needs to know of its branch, and the keys of a site that replicates with others.

DELIMITER $$

-- A branch and its sub-branches as a comma list.
DROP PROCEDURE IF EXISTS acc_GetSubBranches$$
CREATE PROCEDURE acc_GetSubBranches(p_branch_id INT, OUT p_list LONGTEXT)
BEGIN
    DECLARE v_count INT;

    CALL acc_GetBranch(p_branch_id, 'comp_branchs', 'br_id', 'br_fatherid', '', '', 0, '', '', '', '', '', '',
                       p_list, v_count);
END$$

-- A branch and its fathers as a comma list.
DROP PROCEDURE IF EXISTS acc_GetBranshFatherList$$
CREATE PROCEDURE acc_GetBranshFatherList(p_branch_id INT, OUT p_list LONGTEXT)
BEGIN
    DECLARE v_count INT;

    CALL acc_GetFatherList(p_branch_id, 'br_id', 'br_fatherid', 'comp_branchs', p_list, v_count);
END$$

-- p_fathers, p_subs and p_series (both together) each hold the branch itself, and stand in parentheses.
-- The lists of bill types have the form "1","4":
--   p_bills           the types that the branch writes; the main branch writes them all
--   p_just_ref_bills  other types, from which those load their lines (btype_refbills)
--   p_ref_bills       both
-- p_have_mat_vat is 1 when the branch or a father has VAT rates of its own. p_count leaves the main branch out.
DROP PROCEDURE IF EXISTS Acc_GetBranshVariables$$
CREATE PROCEDURE Acc_GetBranshVariables(
    p_branch_id INT, OUT p_bills LONGTEXT, OUT p_fathers LONGTEXT, OUT p_series LONGTEXT, OUT p_subs LONGTEXT,
    OUT p_have_mat_vat INT, OUT p_ref_bills LONGTEXT, OUT p_just_ref_bills LONGTEXT, OUT p_count INT)
BEGIN
    DECLARE v_fathers, v_subs LONGTEXT;
    DECLARE v_own_types LONGTEXT DEFAULT (SELECT br_bills FROM comp_branchs WHERE br_id = p_branch_id);

    CALL acc_GetBranshFatherList(p_branch_id, v_fathers);
    CALL acc_GetSubBranches(p_branch_id, v_subs);
    SET p_fathers = CONCAT('(', v_fathers, ')'),
        p_subs = CONCAT('(', v_subs, ')'),
        p_series = CONCAT('(', v_fathers, SUBSTRING(v_subs, CHAR_LENGTH(p_branch_id) + 1), ')'),
        p_count = (SELECT COUNT(*) FROM comp_branchs WHERE br_id <> 0),
        p_have_mat_vat = EXISTS (SELECT 1
                                 FROM (SELECT DISTINCT brv_brid FROM branch_matvat) AS rated
                                 WHERE acc_ListHas(v_fathers, brv_brid));

    SELECT IFNULL(GROUP_CONCAT(IF(is_own, quoted, NULL) ORDER BY type_id), ''),
           IFNULL(GROUP_CONCAT(IF(is_own OR is_source, quoted, NULL) ORDER BY type_id), ''),
           IFNULL(GROUP_CONCAT(IF(is_source AND NOT is_own, quoted, NULL) ORDER BY type_id), '')
    INTO p_bills, p_ref_bills, p_just_ref_bills
    FROM (SELECT t.BType_ID AS type_id,
                 CONCAT('"', t.BType_ID, '"') AS quoted,
                 p_branch_id = 0 OR acc_ListHas(v_own_types, t.BType_ID) AS is_own,
                 EXISTS (SELECT 1
                         FROM bill_type AS own
                         WHERE acc_ListHas(v_own_types, own.BType_ID)
                           AND acc_ListHas(own.btype_refbills, t.BType_ID)) AS is_source
          FROM bill_type AS t) AS types;
END$$

-- A key for a new row that no other replicating site will use. Every site counts within its own block of ten million
-- keys. The site's number is the option SiteNumber of branch_a_options, else the branch of the login.
-- A free key in p_id is kept unless p_new_key is set. p_by_branch makes no difference: a key from outside the site's
-- block could meet another site's.
DROP PROCEDURE IF EXISTS acc_GetIdForMultSync$$
CREATE PROCEDURE acc_GetIdForMultSync(
    INOUT p_id BIGINT, p_by_branch BOOLEAN, p_column VARCHAR(200), p_table VARCHAR(200), p_new_key BOOLEAN)
choose: BEGIN
    DECLARE v_block BIGINT DEFAULT 10000000;
    DECLARE v_site, v_first, v_last BIGINT;
    DECLARE v_key TEXT DEFAULT acc_QuoteName(p_column);
    DECLARE v_highest TEXT DEFAULT
        CONCAT('SELECT MAX(', v_key, ') INTO @acc_id FROM ', acc_QuoteName(p_table), ' WHERE ', v_key);

    CALL acc_LockBooks();
    IF p_id > 0 AND NOT p_new_key THEN
        CALL acc_Run(CONCAT(v_highest, ' = ', p_id));
        IF @acc_id IS NULL THEN
            LEAVE choose;
        END IF;
    END IF;

    CALL acc_GetOption('SiteNumber', IFNULL(@GV_Branch_br_id, 0), 'branch_a_options', v_site);
    SET v_first = v_site * v_block + 1, v_last = LEAST(v_first + v_block - 1, 2147483647);
    CALL acc_Run(CONCAT(v_highest, ' BETWEEN ', v_first, ' AND ', v_last));
    SET p_id = IFNULL(@acc_id + 1, v_first);
    IF p_id NOT BETWEEN 1 AND v_last THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'This site has no keys left; give it a SiteNumber from 0 to 214';
    END IF;
END$$

DELIMITER ;
