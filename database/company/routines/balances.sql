-- The totals on an account's row: acc_madeanBal (debits), acc_daenBal (credits, held negative) and Acc_Balance (their
-- sum), in the account's own currency. They take in the postings of the account and of all accounts below it, from
-- posted vouchers other than those of level 1000, which no balance shows.
--
-- acc_balance_shares records what each voucher added to each account. Taking a voucher out subtracts exactly that,
-- whatever has happened to its header or to the rates since, and never looks at another voucher's postings.

DELIMITER $$

-- A posting's value in another currency, at that currency's rate of the posting's day. A currency difference corrects
-- the books in the basic currency only.
DROP FUNCTION IF EXISTS acc_PostingValueIn$$
CREATE FUNCTION acc_PostingValueIn(
    p_target_id INT, p_value DECIMAL(28,10), p_currency_id INT, p_rate DECIMAL(28,14), p_date DATE,
    p_is_difference BOOLEAN) RETURNS DECIMAL(28,10)
    READS SQL DATA
BEGIN
    IF p_is_difference AND p_target_id <> 1 THEN
        RETURN 0;
    ELSEIF p_currency_id = p_target_id THEN
        RETURN p_value;
    ELSEIF p_target_id = 1 THEN
        RETURN ROUND(p_value * p_rate, 10);
    END IF;
    RETURN ROUND(p_value * p_rate / acc_RateOn(p_target_id, p_date), 10);
END$$

-- Adds a stored posting to its account and to every account above it.
DROP PROCEDURE IF EXISTS acc_CountPosting$$
CREATE PROCEDURE acc_CountPosting(p_posting_id BIGINT)
BEGIN
    DECLARE v_voucher_id, v_account_id, v_father_id, v_currency_id INT;
    DECLARE v_value, v_share, v_debit, v_credit DECIMAL(28,10);
    DECLARE v_rate DECIMAL(28,14);
    DECLARE v_date DATE;
    DECLARE v_is_difference BOOLEAN;
    DECLARE v_seen TEXT DEFAULT '';
    -- Ends the climb above the top account, and at once for a posting that no balance shows.
    DECLARE EXIT HANDLER FOR NOT FOUND BEGIN END;

    SELECT m.MM_Bn_Id, m.MM_Acc_Id, m.MM_Val, m.Cur_Id, m.Cur_Equal, m.mm_date, m.mm_curdiff = 'Y'
    INTO v_voucher_id, v_account_id, v_value, v_currency_id, v_rate, v_date, v_is_difference
    FROM acc_moneymoves AS m
    JOIN acc_bonds AS b ON b.Bn_Id = m.MM_Bn_Id
    WHERE m.MM_Id = p_posting_id AND b.per_level <> 1000;

    WHILE NOT FIND_IN_SET(v_account_id, v_seen) DO
        SELECT Acc_FatherAcc, acc_PostingValueIn(Cur_Id, v_value, v_currency_id, v_rate, v_date, v_is_difference)
        INTO v_father_id, v_share
        FROM acc_account
        WHERE Acc_Id = v_account_id
        FOR UPDATE;
        SET v_debit = GREATEST(v_share, 0), v_credit = LEAST(v_share, 0);

        INSERT INTO acc_balance_shares (share_bn_id, share_acc_id, share_debit, share_credit)
        VALUES (v_voucher_id, v_account_id, v_debit, v_credit)
        ON DUPLICATE KEY UPDATE share_debit = share_debit + v_debit, share_credit = share_credit + v_credit;

        UPDATE acc_account
        SET acc_madeanBal = acc_madeanBal + v_debit, acc_daenBal = acc_daenBal + v_credit,
            Acc_Balance = IFNULL(Acc_Balance, 0) + v_share
        WHERE Acc_Id = v_account_id;

        SET v_seen = CONCAT(v_seen, ',', v_account_id), v_account_id = v_father_id;
    END WHILE;
END$$

-- Adds to the balances the postings of a voucher from p_first_id on: the p_count postings that the program has just
-- written in one statement, which it counts when p_is_posted. Like acc_insup_acc_moneymoves it refuses postings without
-- a stored voucher or a stored account, and the caller's transaction then undoes them.
DROP PROCEDURE IF EXISTS acc_CountPostings$$
CREATE PROCEDURE acc_CountPostings(p_voucher_id INT, p_first_id BIGINT, p_count INT, p_is_posted BOOLEAN)
BEGIN
    DECLARE v_posting_id BIGINT;
    DECLARE v_postings CURSOR FOR
        SELECT MM_Id FROM acc_moneymoves WHERE MM_Bn_Id = p_voucher_id AND MM_Id >= p_first_id ORDER BY MM_Id;
    DECLARE EXIT HANDLER FOR NOT FOUND CLOSE v_postings;

    CALL acc_LockBooks();
    IF (SELECT COUNT(*)
        FROM acc_moneymoves AS m
        JOIN acc_bonds AS b ON b.Bn_Id = m.MM_Bn_Id
        JOIN acc_account AS a ON a.Acc_Id = m.MM_Acc_Id
        WHERE m.MM_Bn_Id = p_voucher_id AND m.MM_Id >= p_first_id) <> p_count THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A posting needs a stored voucher and a stored account';
    END IF;
    IF p_is_posted THEN
        OPEN v_postings;
        LOOP
            FETCH v_postings INTO v_posting_id;
            CALL acc_CountPosting(v_posting_id);
        END LOOP;
    END IF;
END$$

-- Takes out of the balances whatever a voucher has added to them.
DROP PROCEDURE IF EXISTS acc_UncountVoucher$$
CREATE PROCEDURE acc_UncountVoucher(p_voucher_id INT)
BEGIN
    UPDATE acc_balance_shares
    STRAIGHT_JOIN acc_account ON Acc_Id = share_acc_id
    SET acc_madeanBal = acc_madeanBal - share_debit, acc_daenBal = acc_daenBal - share_credit,
        Acc_Balance = Acc_Balance - share_debit - share_credit
    WHERE share_bn_id = p_voucher_id;

    DELETE FROM acc_balance_shares WHERE share_bn_id = p_voucher_id;
END$$

-- Works out anew, from the postings, the totals of the listed accounts (of all for NULL). This reads every posting
-- below them, so it is only for an account that moves or changes its currency, and for repairs.
DROP PROCEDURE IF EXISTS acc_RecountAccounts$$
CREATE PROCEDURE acc_RecountAccounts(p_ids LONGTEXT)
BEGIN
    DELETE FROM acc_balance_shares WHERE p_ids IS NULL OR FIND_IN_SET(share_acc_id, p_ids);

    INSERT INTO acc_balance_shares (share_bn_id, share_acc_id, share_debit, share_credit)
    WITH RECURSIVE below (top_id, top_currency_id, account_id) AS (
        SELECT Acc_Id, Cur_Id, Acc_Id FROM acc_account WHERE p_ids IS NULL OR FIND_IN_SET(Acc_Id, p_ids)
        UNION
        SELECT top_id, top_currency_id, Acc_Id FROM below JOIN acc_account ON Acc_FatherAcc = account_id)
    SELECT voucher_id, top_id, SUM(GREATEST(amount, 0)), SUM(LEAST(amount, 0))
    FROM (SELECT m.MM_Bn_Id AS voucher_id, top_id,
                 acc_PostingValueIn(top_currency_id, m.MM_Val, m.Cur_Id, m.Cur_Equal, m.mm_date,
                                    m.mm_curdiff = 'Y') AS amount
          FROM below
          JOIN acc_moneymoves AS m ON m.MM_Acc_Id = account_id
          JOIN acc_bonds AS b ON b.Bn_Id = m.MM_Bn_Id
          WHERE b.bn_isposted = 'Y' AND b.per_level <> 1000) AS postings
    GROUP BY voucher_id, top_id;

    UPDATE acc_account
    LEFT JOIN (SELECT share_acc_id, SUM(share_debit) AS debit, SUM(share_credit) AS credit
               FROM acc_balance_shares
               WHERE p_ids IS NULL OR FIND_IN_SET(share_acc_id, p_ids)
               GROUP BY share_acc_id) AS totals ON share_acc_id = Acc_Id
    SET acc_madeanBal = IFNULL(debit, 0), acc_daenBal = IFNULL(credit, 0), Acc_Balance = IFNULL(debit + credit, 0)
    WHERE p_ids IS NULL OR FIND_IN_SET(Acc_Id, p_ids);
END$$

DELIMITER ;
