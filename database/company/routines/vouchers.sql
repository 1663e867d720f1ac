-- The postings of a voucher. The program writes the header itself, before the postings.

DELIMITER $$

-- Writes one posting, and adds it to the balances when the voucher is posted. p_id is 0 for a new key, which the
-- caller reads with LAST_INSERT_ID(). "No date" (1899-12-30) means the voucher's date.
DROP PROCEDURE IF EXISTS acc_insup_acc_moneymoves$$
CREATE PROCEDURE acc_insup_acc_moneymoves(
    p_id BIGINT, p_voucher_id INT, p_account_id INT, p_value DECIMAL(28,10), p_cost_centre_id INT, p_note TEXT,
    p_link_id BIGINT, p_currency_id INT, p_rate DECIMAL(28,14), p_client_account_id INT, p_is_basic TEXT,
    p_quantity DECIMAL(28,10), p_date DATE, p_reference TEXT, p_counter_account_id INT, p_level INT,
    p_delegate_id INT, p_counter_autoset TEXT, p_is_difference BOOLEAN, p_is_posted BOOLEAN,
    p_vat_percent DECIMAL(28,10), p_vat DECIMAL(28,10))
BEGIN
    DECLARE v_currency_difference INT DEFAULT 56;  -- as a voucher's origin

    CALL acc_LockBooks();
    INSERT INTO acc_moneymoves (
        MM_Id, MM_Bn_Id, MM_Acc_Id, MM_Val, mm_cc, MM_Note, MM_BD_ID, Cur_Id, Cur_Equal, Client_accid, IS_Basic,
        m_amount, mm_date, mm_r_id, MM_RAcc_Id, per_level, mm_delid, mm_racc_autoset, mm_curdiff, mm_vatper, mm_vatval)
    SELECT NULLIF(p_id, 0), b.Bn_Id, a.Acc_Id, p_value, p_cost_centre_id, p_note, p_link_id, p_currency_id, p_rate,
           p_client_account_id, p_is_basic, p_quantity, IF(p_date > '1899-12-30', p_date, b.Bn_Date), p_reference,
           p_counter_account_id, p_level, p_delegate_id, p_counter_autoset,
           IF(p_is_difference OR b.Bn_Orgin2 = v_currency_difference, 'Y', 'N'), p_vat_percent, p_vat
    FROM acc_bonds AS b
    JOIN acc_account AS a ON a.Acc_Id = p_account_id
    WHERE b.Bn_Id = p_voucher_id;

    IF ROW_COUNT() = 0 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A posting needs a stored voucher and a stored account';
    END IF;
    IF p_is_posted THEN
        CALL acc_CountPosting(IF(p_id <> 0, p_id, LAST_INSERT_ID()));
    END IF;
END$$

-- Deletes a voucher's postings with their dated details, and takes them out of the balances.
DROP PROCEDURE IF EXISTS acc_delete_bonddetatis$$
CREATE PROCEDURE acc_delete_bonddetatis(p_voucher_id INT)
BEGIN
    CALL acc_LockBooks();
    CALL acc_UncountVoucher(p_voucher_id);
    DELETE acc_mmdet FROM acc_moneymoves STRAIGHT_JOIN acc_mmdet ON mmdet_mm_id = MM_Id WHERE MM_Bn_Id = p_voucher_id;
    DELETE FROM acc_moneymoves WHERE MM_Bn_Id = p_voucher_id;
END$$

-- Posts a voucher. Posting it again counts nothing twice.
DROP PROCEDURE IF EXISTS acc_SetBnPosted$$
CREATE PROCEDURE acc_SetBnPosted(p_voucher_id INT)
BEGIN
    DECLARE v_posting_id BIGINT;
    DECLARE v_postings CURSOR FOR SELECT MM_Id FROM acc_moneymoves WHERE MM_Bn_Id = p_voucher_id;
    DECLARE EXIT HANDLER FOR NOT FOUND CLOSE v_postings;

    CALL acc_LockBooks();
    CALL acc_UncountVoucher(p_voucher_id);
    UPDATE acc_bonds SET bn_isposted = 'Y' WHERE Bn_Id = p_voucher_id;
    OPEN v_postings;
    LOOP
        FETCH v_postings INTO v_posting_id;
        CALL acc_CountPosting(v_posting_id);
    END LOOP;
END$$

DELIMITER ;
