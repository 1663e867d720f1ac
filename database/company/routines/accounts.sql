-- Saving and deleting an account. Acc_Type 1 is a final account; types 10 and 11 list other accounts in acc_sons.

DELIMITER $$

-- 1 when the account has postings, posted or not; else 0.
DROP FUNCTION IF EXISTS acc_is_acc_inmoneymoves$$
CREATE FUNCTION acc_is_acc_inmoneymoves(p_account_id INT) RETURNS INT
    READS SQL DATA
BEGIN
    RETURN EXISTS (SELECT 1 FROM acc_moneymoves WHERE MM_Acc_Id = p_account_id);
END$$

-- Puts an account under another father (NULL for the top), with all that follows: son counts, paths and the balances
-- of the accounts above its old and its new place.
DROP PROCEDURE IF EXISTS acc_MoveAccount$$
CREATE PROCEDURE acc_MoveAccount(p_id INT, p_father_id INT)
BEGIN
    DECLARE v_old_path TEXT DEFAULT acc_AccountPath(p_id);

    CALL acc_ChangeSonsCount(p_id, 'acc_account', 'Acc_Id', 'Acc_FatherAcc', 'Acc_Sons', FALSE);
    UPDATE acc_account SET Acc_FatherAcc = p_father_id WHERE Acc_Id = p_id;
    CALL acc_ChangeSonsCount(p_id, 'acc_account', 'Acc_Id', 'Acc_FatherAcc', 'Acc_Sons', TRUE);
    CALL acc_ReBuildAccDomain(p_id);
    IF EXISTS (SELECT 1 FROM acc_balance_shares WHERE share_acc_id = p_id) THEN
        CALL acc_RecountAccounts(REPLACE(CONCAT(v_old_path, '.', acc_AccountPath(p_id)), '.', ','));
    END IF;
END$$

-- Inserts or updates an account. p_result is its id, or
--   -1  no name                              -6  the father is the account itself or lies below it
--   -2  no code                              -7  the father has postings, so it cannot have sons
--   -3  another account has the name         -8  another account has the code
--   -4  the father does not exist            -9  the account to update, or its currency, does not exist
--   -5  no final account                    -10  another account has the id or the uuid
-- An account without a final account takes its father's. The son count and the three totals are the database's own, so
-- the caller's copies are not stored.
--   p_site_key       a new account takes its key from this site's block, in a company that replicates
--   p_imported       the account was accepted at another site: -3, -7 and -8 do not apply
--   p_father_branch  an account without a branch takes its father's
DROP PROCEDURE IF EXISTS acc_insup_account$$
CREATE PROCEDURE acc_insup_account(
    p_insert BOOLEAN, p_id INT, p_code TEXT, p_name TEXT, p_father_id INT, p_final_id INT, p_type INT, p_sons INT,
    p_frozen TEXT, p_balance DOUBLE, p_created DATETIME, p_user_id INT, p_card_id INT, p_currency_id INT,
    p_latin_name TEXT, p_direction INT, p_alert_direction INT, p_limit DECIMAL(28,10), p_debit DOUBLE, p_credit DOUBLE,
    p_level INT, p_note TEXT, p_branch_id INT, p_uuid TEXT,
    p_site_key BOOLEAN, p_imported BOOLEAN, p_father_branch BOOLEAN,
    p_vat_percent DECIMAL(28,10), p_currencies TEXT, OUT p_result INT)
save: BEGIN
    DECLARE v_id BIGINT DEFAULT GREATEST(p_id, 0);
    DECLARE v_father_id INT DEFAULT IF(p_father_id > 0, p_father_id, NULL);
    DECLARE v_stored, v_father_stored, v_moved, v_circular BOOLEAN DEFAULT FALSE;
    DECLARE v_old_father_id, v_old_currency_id, v_final_id INT;
    DECLARE v_father_branch_id INT DEFAULT 0;
    DECLARE v_old_name, v_old_code TEXT DEFAULT '';
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;

    CALL acc_LockBooks();
    SELECT TRUE, NULLIF(Acc_FatherAcc, 0), Cur_Id, Acc_Name, Acc_Code
    INTO v_stored, v_old_father_id, v_old_currency_id, v_old_name, v_old_code
    FROM acc_account WHERE Acc_Id = v_id FOR UPDATE;
    SELECT TRUE, Acc_FinalAcc, acc_brid INTO v_father_stored, v_final_id, v_father_branch_id
    FROM acc_account WHERE Acc_Id = v_father_id FOR UPDATE;

    SET v_final_id = IF(p_final_id > 0 OR p_type = 1, p_final_id, IFNULL(v_final_id, 0)),
        v_moved = NOT (v_father_id <=> v_old_father_id);
    IF v_stored AND v_moved AND v_father_stored THEN
        CALL acc_id_is_in_fatherlist(v_id, v_father_id, 'Acc_Id', 'Acc_FatherAcc', 'acc_account', v_circular);
    END IF;

    SET p_result = CASE
        WHEN p_insert AND v_stored THEN -10
        WHEN NOT p_insert AND NOT v_stored THEN -9
        WHEN TRIM(p_name) = '' THEN -1
        WHEN TRIM(p_code) = '' THEN -2
        WHEN NOT p_imported AND p_name <> v_old_name
         AND EXISTS (SELECT 1 FROM acc_account WHERE Acc_Name = p_name) THEN -3
        WHEN v_father_id IS NOT NULL AND NOT v_father_stored THEN -4
        WHEN p_type NOT IN (1, 10, 11)
         AND NOT EXISTS (SELECT 1 FROM acc_account WHERE Acc_Id = v_final_id AND Acc_Type = 1) THEN -5
        WHEN v_circular THEN -6
        WHEN v_moved AND NOT p_imported AND acc_is_acc_inmoneymoves(v_father_id) THEN -7
        WHEN NOT p_imported AND p_code <> v_old_code
         AND EXISTS (SELECT 1 FROM acc_account WHERE Acc_Code = p_code) THEN -8
        WHEN NOT EXISTS (SELECT 1 FROM currency WHERE Cur_id = p_currency_id) THEN -9
        WHEN p_uuid <> '' AND EXISTS (SELECT 1 FROM acc_account WHERE acc_uuid = p_uuid AND Acc_Id <> v_id) THEN -10
        ELSE 0
    END;
    IF p_result < 0 THEN
        LEAVE save;
    END IF;

    IF p_insert THEN
        IF v_id = 0 AND p_site_key AND EXISTS (SELECT 1 FROM sync) THEN
            CALL acc_GetIdForMultSync(v_id, TRUE, 'Acc_Id', 'acc_account', TRUE);
        END IF;
        INSERT INTO acc_account (Acc_Id, Acc_Code, Acc_Name, Acc_FatherAcc, Acc_Balance, Acc_CTime, acc_uuid)
        VALUES (NULLIF(v_id, 0), p_code, p_name, v_father_id, 0, NOW(), acc_UuidOf(p_uuid, ''));
        SET v_id = IF(v_id > 0, v_id, LAST_INSERT_ID());
        UPDATE acc_account SET Acc_Sons = Acc_Sons + 1 WHERE Acc_Id = v_father_id;
    END IF;

    UPDATE acc_account
    SET Acc_Code = p_code, Acc_Name = p_name, Acc_ename = p_latin_name, Acc_FinalAcc = v_final_id, Acc_Type = p_type,
        Acc_IsFreez = IF(p_frozen = 'Y', 'Y', 'N'), Acc_CTime = IFNULL(p_created, Acc_CTime), Acc_UId = p_user_id,
        Acc_R_ID = p_card_id, Cur_Id = p_currency_id, acc_curlist = p_currencies, Acc_direct = p_direction,
        acc_alertdirc = p_alert_direction, acc_maxval = p_limit, acc_vatper = p_vat_percent, per_level = p_level,
        acc_note = p_note, acc_brid = IF(p_father_branch AND p_branch_id = 0, v_father_branch_id, p_branch_id),
        acc_uuid = acc_UuidOf(p_uuid, acc_uuid), acc_domain = acc_AccountPath(v_id)
    WHERE Acc_Id = v_id;

    IF v_stored AND v_moved THEN
        CALL acc_MoveAccount(v_id, v_father_id);
    END IF;
    IF v_old_currency_id <> p_currency_id THEN
        CALL acc_RecountAccounts(v_id);
    END IF;
    SET p_result = v_id;
END$$

-- Adds a member to a distributive or collective account; the caller has deleted the old members. The row keeps its
-- former id when that is free. p_result is the row's id. The first argument is reserved; callers pass 1.
DROP PROCEDURE IF EXISTS acc_insup_acc_sons$$
CREATE PROCEDURE acc_insup_acc_sons(
    p_reserved INT, p_id INT, p_owner_id INT, p_account_id INT, p_percent DECIMAL(28,10), p_cost_centre_id INT,
    p_uuid TEXT, OUT p_result INT)
BEGIN
    SET p_result = IF(p_id > 0 AND NOT EXISTS (SELECT 1 FROM acc_sons WHERE AccSon_Id = p_id), p_id, NULL);
    INSERT INTO acc_sons (AccSon_Id, Acc_FId, Acc_Id, Acc_Per, acc_ccid, accson_uuid)
    VALUES (p_result, p_owner_id, p_account_id, p_percent, p_cost_centre_id, acc_UuidOf(p_uuid, ''));
    SET p_result = IFNULL(p_result, LAST_INSERT_ID());
END$$

-- 1 when an account may be deleted, else the reason why not:
--   -1  it has sons                            -8  a bill names it
--   -2  it has postings                        -9  a material names it
--   -3  it is a final account in use          -10  it is a member of a distributive or collective account
--   -4  it is a client's or a supplier's      -11  a paper note, its types or a bank names it
--   -5  a bill type names it                  -12  a branch, a device, a point of sale or a way of payment names it
--   -6  a voucher type names it               -13  a company option names it
--   -7  it is a delegate's or a driver's      -14  another record names it
DROP FUNCTION IF EXISTS acc_CanDeleteAccount$$
CREATE FUNCTION acc_CanDeleteAccount(p_id INT) RETURNS INT
    READS SQL DATA
BEGIN
    RETURN CASE
        WHEN EXISTS (SELECT 1 FROM acc_account WHERE Acc_FatherAcc = p_id) THEN -1
        WHEN EXISTS (SELECT 1 FROM acc_moneymoves WHERE MM_Acc_Id = p_id) THEN -2
        WHEN EXISTS (SELECT 1 FROM acc_account WHERE Acc_FinalAcc = p_id AND Acc_Id <> p_id)
          OR EXISTS (SELECT 1 FROM acc_account
                     WHERE Acc_Id = p_id AND Acc_Type = 1 AND Acc_Code IN ('00', '01', '02', '03'))
          OR EXISTS (SELECT 1 FROM storage WHERE Final_Acc = p_id) THEN -3
        WHEN EXISTS (SELECT 1 FROM client WHERE Client_Acc_ID = p_id)
          OR EXISTS (SELECT 1 FROM client_accs WHERE Acc_Id = p_id) THEN -4
        WHEN EXISTS (SELECT 1 FROM bill_type
                     WHERE p_id IN (BType_Madeen_Acc, BType_Daen_Acc, Bill_DisAcc_Acc, Bill_AddAcc_Acc, Bill_Del_Acc,
                                    BType_CostAcc, BType_StroageAcc, BType_vat_Acc, BType_delperacc))
          OR EXISTS (SELECT 1 FROM bill_account WHERE acc_id = p_id) THEN -5
        WHEN EXISTS (SELECT 1 FROM bond_type
                     WHERE p_id IN (bn_defacc, bn_vat_Acc) OR acc_ListHas(Bntype_MultiPaymentsAccs, p_id)) THEN -6
        WHEN EXISTS (SELECT 1 FROM delegate WHERE del_Acc_ID = p_id)
          OR EXISTS (SELECT 1 FROM driver WHERE driver_Acc_ID = p_id) THEN -7
        WHEN EXISTS (SELECT 1 FROM bill WHERE p_id IN (Bill_Madeen_Acc, Bill_Dean_Acc))
          OR EXISTS (SELECT 1 FROM pos_bill WHERE p_id IN (Bill_Madeen_Acc, Bill_Dean_Acc))
          OR EXISTS (SELECT 1 FROM bill_addmmdetails WHERE p_id IN (bamm_acc_id, bamm_racc_id))
          OR EXISTS (SELECT 1 FROM bill_paymentsdet WHERE bp_acc_id = p_id) THEN -8
        WHEN EXISTS (SELECT 1 FROM material WHERE Mat_accid = p_id)
          OR EXISTS (SELECT 1 FROM mat_account
                     WHERE p_id IN (mat_acc_mat, mat_acc_disc, mat_acc_disc2, mat_acc_add, mat_acc_gift,
                                    mat_acc_add_gift, mat_acc_Cost, mat_acc_Storage, mat_acc_sup, mat_acc_vat)) THEN -9
        WHEN EXISTS (SELECT 1 FROM acc_sons WHERE Acc_Id = p_id AND Acc_FId <> p_id) THEN -10
        WHEN EXISTS (SELECT 1 FROM paper_note WHERE p_id IN (pn_accid, pn_fto_accid))
          OR EXISTS (SELECT 1 FROM paper_notetype WHERE p_id IN (pnt_recacc, pnt_payacc, pnt_comacc, pnt_acomacc))
          OR EXISTS (SELECT 1 FROM paper_operationtype WHERE p_id IN (Pnop_FAccId, Pnop_SAccId))
          OR EXISTS (SELECT 1 FROM banks WHERE bank_accid = p_id) THEN -11
        WHEN EXISTS (SELECT 1 FROM comp_branchs
                     WHERE p_id IN (br_cashacc, br_currentid, br_fbalance, br_fwings, br_fmot, br_femp))
          OR EXISTS (SELECT 1 FROM tbl_pockets WHERE cash_acc_id = p_id)
          OR EXISTS (SELECT 1 FROM pos WHERE cash_accid = p_id)
          OR EXISTS (SELECT 1 FROM paytype WHERE p_id IN (pt_accid, pt_chargeaccid))
          OR EXISTS (SELECT 1 FROM tbl_custom_payments WHERE p_id IN (acc_id, cash_acc_id)) THEN -12
        WHEN EXISTS (SELECT 1 FROM a_options
                     WHERE acc_ListHas(OP_Value, p_id)
                       AND OP_Var IN ('CashAccId', 'CashId', 'ClientAcc', 'SupAcc', 'DEF_clientsAcc', 'DEF_disacc',
                                      'fastpayDiscount', 'DEF_Gif', 'DEF_AGif', 'TaxAccId', 'CashDiffAcc')) THEN -13
        WHEN EXISTS (SELECT 1 FROM acc_collation_det WHERE acold_accid = p_id)
          OR EXISTS (SELECT 1 FROM installment WHERE Ins_AccId = p_id)
          OR EXISTS (SELECT 1 FROM insurance_comp WHERE inscomp_accid = p_id)
          OR EXISTS (SELECT 1 FROM payment_conditions WHERE p_id IN (pc_accid, pc_raccid))
          OR EXISTS (SELECT 1 FROM client_target_detail WHERE acc_id = p_id)
          OR EXISTS (SELECT 1 FROM del_target_detail WHERE acc_id = p_id)
          OR EXISTS (SELECT 1 FROM driver_target_detail WHERE acc_id = p_id) THEN -14
        ELSE 1
    END;
END$$

-- Deletes an account with its members and its cost-centre split. p_result is that of acc_CanDeleteAccount, or 0
-- when there is no such account.
DROP PROCEDURE IF EXISTS acc_delete_account$$
CREATE PROCEDURE acc_delete_account(p_id INT, OUT p_result INT)
BEGIN
    CALL acc_LockBooks();
    SET p_result = 0;
    IF EXISTS (SELECT 1 FROM acc_account WHERE Acc_Id = p_id) THEN
        SET p_result = acc_CanDeleteAccount(p_id);
    END IF;
    IF p_result = 1 THEN
        CALL acc_ChangeSonsCount(p_id, 'acc_account', 'Acc_Id', 'Acc_FatherAcc', 'Acc_Sons', FALSE);
        DELETE FROM acc_sons WHERE Acc_FId = p_id;
        DELETE FROM cc_acc WHERE Acc_Id = p_id;
        DELETE FROM acc_account WHERE Acc_Id = p_id;
    END IF;
END$$

DELIMITER ;
