-- Logging in, and a supervisor's permission for a single action.

DELIMITER $$

-- The branches in which a user may work, as a comma list that begins with the user's default branch; empty for none.
-- They are the user's own branch and those below it, cut down to Perm_BranchCard when that is filled. The
-- administrator may work anywhere, and so may everyone in a company without branches.
DROP PROCEDURE IF EXISTS acc_GetUserBranches$$
CREATE PROCEDURE acc_GetUserBranches(p_user_id INT, OUT p_branches LONGTEXT)
BEGIN
    DECLARE v_home INT DEFAULT 0;
    DECLARE v_allowed LONGTEXT DEFAULT '';

    IF p_user_id <> 1 AND EXISTS (SELECT 1 FROM comp_branchs WHERE br_id <> 0) THEN
        SELECT user_brid, TRIM(IFNULL(Perm_BranchCard, '')) INTO v_home, v_allowed
        FROM user_permissions
        WHERE User_Permissions_ID = p_user_id;
    END IF;
    CALL acc_GetSubBranches(v_home, p_branches);

    SELECT IFNULL(GROUP_CONCAT(br_id ORDER BY br_id <> v_home, br_id), '') INTO p_branches
    FROM (SELECT br_id FROM comp_branchs UNION SELECT 0) AS branches
    WHERE acc_ListHas(p_branches, br_id) AND (v_allowed = '' OR acc_ListHas(v_allowed, br_id));
END$$

-- Checks a login. p_result is the user's id, or
--   -1  the name or the password is wrong
--   -2  the user is not active
--   -3  the user may not work in that branch
--   -4  the user may not log in from this computer
--   -5  there is no such branch
-- A NULL p_branch_id, or p_have_branch 0, asks for the user's default branch. The branch of a successful login is left
-- in @GV_Branch_br_id; a refused one leaves that as it was. The language and the address are not used.
DROP PROCEDURE IF EXISTS acc_authenticate$$
CREATE PROCEDURE acc_authenticate(
    p_login TEXT, p_hash TEXT, p_language INT, p_have_branch BOOLEAN, p_branch_id INT, p_password_only BOOLEAN,
    p_computer TEXT, p_address TEXT, p_is_local BOOLEAN, OUT p_result INT, OUT p_permitted_branches LONGTEXT)
login: BEGIN
    DECLARE v_user_id, v_branch_id INT;
    DECLARE v_active BOOLEAN;
    DECLARE v_host TEXT;
    DECLARE v_peer TEXT DEFAULT SUBSTRING_INDEX(USER(), '@', -1);
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;

    SET p_permitted_branches = '';
    SELECT User_Permissions_ID, Is_Active = 'Y', IF(TRIM(Host) = '', '%', TRIM(Host)) INTO v_user_id, v_active, v_host
    FROM user_permissions
    WHERE CHAR_LENGTH(p_hash) = 32 AND UPPER(Password) = UPPER(p_hash) AND (p_password_only OR User_Name = p_login)
    ORDER BY Is_Active = 'Y' DESC, User_Permissions_ID
    LIMIT 1;

    SET p_result = CASE
        WHEN v_user_id IS NULL THEN -1
        WHEN NOT v_active THEN -2
        WHEN IFNULL(p_computer, '') LIKE v_host OR v_peer LIKE v_host THEN v_user_id
        WHEN p_is_local AND v_host IN ('localhost', '127.0.0.1') THEN v_user_id
        ELSE -4
    END;
    IF p_result < 0 THEN
        LEAVE login;
    END IF;

    CALL acc_GetUserBranches(v_user_id, p_permitted_branches);
    SET v_branch_id = IFNULL(IF(p_have_branch, p_branch_id, NULL),
                             NULLIF(SUBSTRING_INDEX(p_permitted_branches, ',', 1), ''));
    IF v_branch_id <> 0 AND NOT EXISTS (SELECT 1 FROM comp_branchs WHERE br_id = v_branch_id) THEN
        SET p_result = -5;
    ELSEIF NOT acc_ListHas(p_permitted_branches, v_branch_id) THEN
        SET p_result = -3;
    ELSE
        SET @GV_Branch_br_id = v_branch_id;
    END IF;
END$$

-- Whether a privilege text grants a privilege (numbered from 1) of an application. The text is a comma list of
-- "application:switches"; a segment without a colon is application 0's, and the last segment of an application holds.
DROP FUNCTION IF EXISTS acc_HasPrivilege$$
CREATE FUNCTION acc_HasPrivilege(p_text LONGTEXT, p_privilege INT, p_app_id INT) RETURNS BOOLEAN
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_rest LONGTEXT DEFAULT CONCAT(',', p_text);
    DECLARE v_segment, v_prefix LONGTEXT;
    DECLARE v_colon INT;

    WHILE v_rest <> '' AND p_privilege > 0 DO
        SET v_segment = SUBSTRING_INDEX(v_rest, ',', -1);
        SET v_rest = LEFT(v_rest, CHAR_LENGTH(v_rest) - CHAR_LENGTH(v_segment) - 1);
        SET v_colon = LOCATE(':', v_segment);
        SET v_prefix = TRIM(LEFT(v_segment, v_colon - 1));
        IF p_app_id = IF(v_prefix REGEXP '^-?[0-9]{1,9}$', CAST(v_prefix AS SIGNED), 0) THEN
            RETURN SUBSTRING(v_segment, v_colon + p_privilege, 1) = '1';
        END IF;
    END WHILE;
    RETURN FALSE;
END$$

-- 1 when an active user with this password holds the privilege, else 0. The administrator holds them all.
DROP FUNCTION IF EXISTS acc_CheckSuperVisor$$
CREATE FUNCTION acc_CheckSuperVisor(p_hash TEXT, p_privilege INT, p_app_id INT) RETURNS INT
    READS SQL DATA
BEGIN
    RETURN EXISTS (
        SELECT 1
        FROM user_permissions
        WHERE CHAR_LENGTH(p_hash) = 32 AND UPPER(Password) = UPPER(p_hash) AND Is_Active = 'Y'
          AND (User_Permissions_ID = 1 OR acc_HasPrivilege(Permision, p_privilege, p_app_id)));
END$$

DELIMITER ;
