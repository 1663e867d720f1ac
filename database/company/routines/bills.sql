-- The header of a bill.

DELIMITER $$

-- Inserts or updates a bill's header, and answers its key, its number and its reference. It refuses by raising.
--
-- The number is the first of these that applies:
--   0 for a bill of level 1000, which stands outside the series;
--   p_number, when p_same_number is set, or for a new bill without p_new_number;
--   p_number, when users may choose numbers (p_release_numbers) and no bill of the series has it;
--   the stored number, for an update that keeps the type;
--   the next number of the series.
-- The reference is p_reference, or the next one of the series for a new bill with p_new_reference.
DROP PROCEDURE IF EXISTS acc_insup_bill$$
CREATE PROCEDURE acc_insup_bill(
    p_insert BOOLEAN, p_id INT, p_client_id INT, p_type_id INT, p_bill_no BIGINT, p_voucher_id INT,
    p_total DECIMAL(28,10), p_user_id INT, p_is_active TEXT, p_create_date DATE, p_notes TEXT,
    p_debit_account_id INT, p_credit_account_id INT, p_date DATE, p_operation_kind INT, p_is_audit TEXT,
    p_pay_type TEXT, p_reference TEXT, p_man_id INT, p_cost_centre_id INT, p_payment DECIMAL(28,10),
    p_currency_id INT, p_rate DECIMAL(28,14), p_client_account_id INT, p_origin INT, p_origin_id INT, p_table_id INT,
    p_create_time TIME, p_check_time DATETIME, p_number BIGINT, p_discount DECIMAL(28,10), p_delegate_id INT,
    p_delegate_percent DECIMAL(28,10), p_pos_id INT, p_level INT, p_prepaid_serial TEXT, p_cash_type INT,
    p_cash_percent DECIMAL(28,10), p_addition DECIMAL(28,10), p_created DATETIME, p_branch_id INT,
    p_alter_user_id INT, p_altered DATETIME, p_reservation_id INT, p_status INT, p_vat DECIMAL(28,10),
    p_vat_state INT, p_insurer_id INT, p_insurance_card TEXT, p_insurance_class_id INT, p_insured DECIMAL(28,10),
    p_print_count INT, p_uuid TEXT, p_to_branch_id INT, p_extref1 BIGINT, p_extref2 BIGINT,
    p_new_number BOOLEAN, p_release_numbers BOOLEAN, p_session_branch_id INT, p_session_branches LONGTEXT,
    p_one_series BOOLEAN, p_per_branch BOOLEAN, p_same_number BOOLEAN, p_start BIGINT, p_prefix BIGINT,
    p_new_reference BOOLEAN,
    OUT p_saved_id INT, OUT p_saved_number BIGINT, OUT p_saved_reference TEXT)
BEGIN
    DECLARE v_old_type_id INT;
    DECLARE v_old_number, v_taken BIGINT;

    CALL acc_LockBooks();
    IF p_id > 0 THEN
        SELECT MAX(Bill_Type_ID), MAX(bill_tid) INTO v_old_type_id, v_old_number
        FROM bill WHERE Bill_ID = p_id FOR UPDATE;
    END IF;
    IF NOT p_insert AND v_old_type_id IS NULL THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'The bill to update does not exist';
    END IF;

    IF p_level = 1000 THEN
        SET p_saved_number = 0;
    ELSEIF p_number > 0 AND (p_same_number OR (p_insert AND NOT p_new_number)) THEN
        SET p_saved_number = p_number;
    ELSEIF p_number > 0 AND p_release_numbers THEN
        CALL acc_HighestBillNumber(p_type_id, p_branch_id, p_one_series, p_per_branch, FALSE, NULL,
                                   p_number, p_number, v_taken);
        SET p_saved_number = IF(v_taken IS NULL, p_number, NULL);
    END IF;
    IF p_saved_number IS NULL AND NOT p_insert AND v_old_type_id = p_type_id THEN
        SET p_saved_number = NULLIF(v_old_number, 0);
    END IF;
    IF p_saved_number IS NULL THEN
        CALL acc_GetBillNewID(p_type_id, p_start, p_branch_id, p_session_branch_id, p_session_branches, FALSE, FALSE,
                              NULL, p_one_series, p_per_branch, p_prefix, p_saved_number);
    END IF;

    SET p_saved_reference = IFNULL(p_reference, '');
    IF p_insert AND p_new_reference THEN
        CALL acc_GetBillNewID(p_type_id, p_start, p_branch_id, p_session_branch_id, p_session_branches, FALSE, TRUE,
                              NULL, p_one_series, p_per_branch, p_prefix, p_saved_reference);
    END IF;

    -- A new bill begins as a bare row, so that the columns are listed once. It keeps a preset key that is free.
    SET p_saved_id = IF(p_insert AND (p_id <= 0 OR v_old_type_id IS NOT NULL), NULL, p_id);
    IF p_insert THEN
        INSERT INTO bill (Bill_ID, Bill_Type_ID, bill_tid, Movement_Date, Client_ID, bill_uuid, bill_cdatetime)
        VALUES (p_saved_id, p_type_id, p_saved_number, p_date, p_client_id, acc_UuidOf(p_uuid, ''), NOW());
        SET p_saved_id = IFNULL(p_saved_id, LAST_INSERT_ID());
    END IF;

    UPDATE bill
    SET Bill_Type_ID = p_type_id, bill_tid = p_saved_number, R_ID = p_saved_reference, Bill_No = p_bill_no,
        bill_uuid = acc_UuidOf(p_uuid, bill_uuid), Movement_Date = p_date, Notes = p_notes,
        bill_brid = p_branch_id, bill_tobrid = p_to_branch_id, per_level = p_level, bill_status = p_status,
        Client_ID = p_client_id, Client_AccId = p_client_account_id, CC_ID = p_cost_centre_id,
        Bill_Madeen_Acc = p_debit_account_id, Bill_Dean_Acc = p_credit_account_id, Bill_Bonds_ID = p_voucher_id,
        Cur_Id = p_currency_id, Cur_Equal = p_rate, Total = p_total, bill_disc = p_discount, BillAdd = p_addition,
        bill_vatval = p_vat, bill_vatstat = p_vat_state, Pay_Type = p_pay_type, Payment_Val = p_payment,
        cashtype = p_cash_type, cashper = p_cash_percent, bill_prepaidsn = p_prepaid_serial,
        Del_id = p_delegate_id, Del_Pers = p_delegate_percent, Bill_Man_ID = p_man_id, Pos_id = p_pos_id,
        TB_ID = p_table_id, bill_resdetid = p_reservation_id, Operation_Kind = p_operation_kind,
        Bill_Orgin = p_origin, Bill_OrginId = p_origin_id, bill_extref1 = p_extref1, bill_extref2 = p_extref2,
        bill_inscomp_id = p_insurer_id, bill_insCardno = p_insurance_card, bill_insclass_id = p_insurance_class_id,
        bill_insval = p_insured, Is_Active = p_is_active, Is_Audit = p_is_audit, bill_printcount = p_print_count,
        User_ID = p_user_id, Create_Date = p_create_date, Create_Time = p_create_time, Bill_CheckTime = p_check_time,
        bill_cdatetime = IFNULL(p_created, bill_cdatetime), alteruid = p_alter_user_id, alterdatetime = p_altered
    WHERE Bill_ID = p_saved_id;
END$$

DELIMITER ;
