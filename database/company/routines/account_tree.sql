-- The shape of the chart of accounts: paths, levels and son counts.

DELIMITER $$

-- The dotted ids from the top of the chart down to the account itself, as acc_domain holds them: 12.40.77.
DROP FUNCTION IF EXISTS acc_AccountPath$$
CREATE FUNCTION acc_AccountPath(p_account_id INT) RETURNS TEXT
    READS SQL DATA
BEGIN
    DECLARE v_path TEXT;
    DECLARE v_id INT DEFAULT p_account_id;

    REPEAT
        SET v_path = CONCAT_WS(',', v_id, v_path);
        SET v_id = (SELECT father.Acc_Id
                    FROM acc_account AS son
                    JOIN acc_account AS father ON father.Acc_Id = son.Acc_FatherAcc
                    WHERE son.Acc_Id = v_id);
    UNTIL v_id IS NULL OR FIND_IN_SET(v_id, v_path) END REPEAT;
    RETURN REPLACE(v_path, ',', '.');
END$$

-- Rebuilds acc_domain of an account and of all below it; of every account for 0.
DROP PROCEDURE IF EXISTS acc_ReBuildAccDomain$$
CREATE PROCEDURE acc_ReBuildAccDomain(p_account_id INT)
BEGIN
    UPDATE acc_account
    JOIN (WITH RECURSIVE below (account_id) AS (
              SELECT Acc_Id FROM acc_account WHERE p_account_id = 0 OR Acc_Id = p_account_id
              UNION
              SELECT Acc_Id FROM below JOIN acc_account ON Acc_FatherAcc = account_id)
          SELECT account_id FROM below) AS subtree ON account_id = Acc_Id
    SET acc_domain = acc_AccountPath(Acc_Id);
END$$

-- An account's level among the accounts of one final account: 1, plus the fathers directly above it that close into
-- that final account. 0 when there is no such account.
DROP FUNCTION IF EXISTS Acc_GetSunLevelForSpecificFinalAcc$$
CREATE FUNCTION Acc_GetSunLevelForSpecificFinalAcc(p_account_id INT, p_final_id INT) RETURNS INT
    READS SQL DATA
BEGIN
    DECLARE v_level INT DEFAULT 0;
    DECLARE v_seen TEXT DEFAULT '';
    DECLARE v_id INT DEFAULT (SELECT Acc_Id FROM acc_account WHERE Acc_Id = p_account_id);

    WHILE NOT FIND_IN_SET(v_id, v_seen) DO
        SET v_level = v_level + 1, v_seen = CONCAT(v_seen, ',', v_id);
        SET v_id = (SELECT father.Acc_Id
                    FROM acc_account AS son
                    JOIN acc_account AS father ON father.Acc_Id = son.Acc_FatherAcc
                    WHERE son.Acc_Id = v_id AND father.Acc_FinalAcc = p_final_id);
    END WHILE;
    RETURN v_level;
END$$

-- Makes the fixed rows that the routines rely on. The row of the write lock is the only one.
DROP PROCEDURE IF EXISTS acc_init_cnsts$$
CREATE PROCEDURE acc_init_cnsts()
BEGIN
    CALL acc_LockBooks();
END$$

-- Repairs the chart after an import: an account whose father is missing becomes a top account, and son counts and
-- paths are worked out anew. With p_recount the balances are too.
DROP PROCEDURE IF EXISTS acc_checkacctree$$
CREATE PROCEDURE acc_checkacctree(p_recount BOOLEAN)
BEGIN
    CALL acc_LockBooks();

    UPDATE acc_account AS son
    LEFT JOIN acc_account AS father ON father.Acc_Id = son.Acc_FatherAcc AND father.Acc_Id <> son.Acc_Id
    SET son.Acc_FatherAcc = NULL
    WHERE father.Acc_Id IS NULL;

    UPDATE acc_account
    LEFT JOIN (SELECT Acc_FatherAcc AS father_id, COUNT(*) AS sons FROM acc_account GROUP BY Acc_FatherAcc) AS counts
      ON father_id = Acc_Id
    SET Acc_Sons = IFNULL(sons, 0);

    CALL acc_ReBuildAccDomain(0);
    IF p_recount THEN
        CALL acc_RecountAccounts(NULL);
    END IF;
END$$

DELIMITER ;
