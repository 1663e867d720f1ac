-- Currencies and their dated rates. Currency 1 is the basic one; a rate is the worth of one unit in it.

DELIMITER $$

-- Inserts or updates a currency. p_result is its id, or
--   -1  no name                              -6  no plural word for the currency
--   -2  the rate is not above 0              -7  no plural word for the fraction
--   -3  only currency 1 is basic, at rate 1  -8  another currency has the name
--   -4  no singular word for the currency    -9  another currency has the code
--   -5  no singular word for the fraction   -10  the currency to update does not exist
DROP PROCEDURE IF EXISTS acc_insup_currency$$
CREATE PROCEDURE acc_insup_currency(
    p_insert BOOLEAN, p_id INT, p_code TEXT, p_name TEXT, p_rate DECIMAL(28,14), p_is_basic TEXT, p_wording TEXT,
    p_fraction_plural TEXT, p_fraction_single TEXT, p_plural TEXT, p_single TEXT,
    p_latin_fraction TEXT, p_latin_single TEXT, p_parts TEXT, p_origin TEXT, p_latin_origin TEXT,
    p_rounding DECIMAL(28,10), p_uuid TEXT, p_fractions_in_unit INT, OUT p_result INT)
BEGIN
    DECLARE v_id INT DEFAULT IF(p_insert, 0, p_id);

    SET p_result = CASE
        WHEN NOT p_insert AND NOT EXISTS (SELECT 1 FROM currency WHERE Cur_id = v_id) THEN -10
        WHEN TRIM(p_name) = '' THEN -1
        WHEN p_rate <= 0 THEN -2
        WHEN IF(v_id = 1, p_rate <> 1, p_is_basic = 'Y') THEN -3
        WHEN TRIM(p_single) = '' THEN -4
        WHEN TRIM(p_fraction_single) = '' THEN -5
        WHEN TRIM(p_plural) = '' THEN -6
        WHEN TRIM(p_fraction_plural) = '' THEN -7
        WHEN EXISTS (SELECT 1 FROM currency WHERE Cur_Name = p_name AND Cur_id <> v_id) THEN -8
        WHEN p_code <> '' AND EXISTS (SELECT 1 FROM currency WHERE Cur_Code = p_code AND Cur_id <> v_id) THEN -9
        ELSE v_id
    END;

    IF p_result = 0 THEN
        INSERT INTO currency (Cur_Name, Cur_Code, Cur_Equal, cur_uuid)
        VALUES (p_name, p_code, p_rate, acc_UuidOf(p_uuid, ''));
        SET p_result = LAST_INSERT_ID();
    END IF;
    IF p_result > 0 THEN
        UPDATE currency
        SET Cur_Code = p_code, Cur_Name = p_name, Cur_Equal = p_rate, IsBasic = IF(Cur_id = 1, 'Y', 'N'),
            Cur_Tafkit_Index = p_wording, FracInPlural = p_fraction_plural, FracInsingle = p_fraction_single,
            CurrInPlural = p_plural, CurrInsingle = p_single, eFracInsingle = p_latin_fraction,
            eCurrInsingle = p_latin_single, Cur_Parts = p_parts, cur_origin = p_origin, cur_eorigin = p_latin_origin,
            cur_defroundval = p_rounding, cur_uuid = acc_UuidOf(p_uuid, cur_uuid), FracsInUnit = p_fractions_in_unit
        WHERE Cur_id = p_result;
    END IF;
END$$

-- Deletes a currency with its dated rates. p_result is 1, or
--    0  there is no such currency
--   -1  it is the basic currency
--   -2  a card, a type or a document uses it
DROP PROCEDURE IF EXISTS acc_delete_currency$$
CREATE PROCEDURE acc_delete_currency(p_id INT, OUT p_result INT)
BEGIN
    CALL acc_LockBooks();
    SET p_result = CASE
        WHEN NOT EXISTS (SELECT 1 FROM currency WHERE Cur_id = p_id) THEN 0
        WHEN p_id = 1 THEN -1
        WHEN EXISTS (SELECT 1 FROM acc_account WHERE Cur_Id = p_id OR FIND_IN_SET(p_id, acc_curlist))
          OR EXISTS (SELECT 1 FROM client WHERE Cur_Id = p_id OR FIND_IN_SET(p_id, client_curlist))
          OR EXISTS (SELECT 1 FROM material WHERE Cur_Id = p_id)
          OR EXISTS (SELECT 1 FROM branch_matprice WHERE brp_curid = p_id)
          OR EXISTS (SELECT 1 FROM delegate WHERE Del_Cur_id = p_id)
          OR EXISTS (SELECT 1 FROM driver WHERE driver_Cur_id = p_id)
          OR EXISTS (SELECT 1 FROM comp_branchs WHERE br_curid = p_id)
          OR EXISTS (SELECT 1 FROM bill_type WHERE bt_defcurid = p_id)
          OR EXISTS (SELECT 1 FROM bond_type WHERE bn_defcurid = p_id)
          OR EXISTS (SELECT 1 FROM paper_notetype WHERE pnt_defcurid = p_id)
          OR EXISTS (SELECT 1 FROM pos_conditiondiscount WHERE pcd_curid = p_id)
          OR EXISTS (SELECT 1 FROM pos_voucherdiscount WHERE pvhr_curid = p_id)
          OR EXISTS (SELECT 1 FROM posdiscount WHERE pdis_curid = p_id)
          OR EXISTS (SELECT 1 FROM acc_collation_det WHERE acold_curid = p_id)
          OR EXISTS (SELECT 1 FROM installment WHERE Cur_id = p_id)
          OR EXISTS (SELECT 1 FROM cust_or WHERE cur_id = p_id)
          OR EXISTS (SELECT 1 FROM paper_note WHERE pn_curid = p_id)
          OR EXISTS (SELECT 1 FROM payment_conditions WHERE pc_Cur_id = p_id)
          OR EXISTS (SELECT 1 FROM bill WHERE Cur_Id = p_id)
          OR EXISTS (SELECT 1 FROM bill_paymentsdet WHERE bp_curid = p_id)
          OR EXISTS (SELECT 1 FROM bill_addmmdetails WHERE bamm_cur_id = p_id)
          OR EXISTS (SELECT 1 FROM pos_bill WHERE Cur_Id = p_id)
          OR EXISTS (SELECT 1 FROM pos_bill_paymentsdet WHERE bp_curid = p_id)
          OR EXISTS (SELECT 1 FROM acc_bonds WHERE Cur_Id = p_id)
          OR EXISTS (SELECT 1 FROM acc_moneymoves WHERE Cur_Id = p_id) THEN -2
        ELSE 1
    END;

    IF p_result = 1 THEN
        DELETE FROM currency_bulletin WHERE cb_curid = p_id;
        DELETE FROM currency WHERE Cur_id = p_id;
    END IF;
END$$

-- Ends every dated rate of a currency (of all currencies for NULL) on the day before the next begins. The last stays
-- open; before the first, the currency's standing rate holds.
DROP PROCEDURE IF EXISTS acc_CloseRateRanges$$
CREATE PROCEDURE acc_CloseRateRanges(p_currency_id INT)
BEGIN
    UPDATE currency_bulletin AS rate
    JOIN (SELECT cb_curid, cb_Sdate, LEAD(cb_Sdate) OVER (PARTITION BY cb_curid ORDER BY cb_Sdate) AS next_start
          FROM currency_bulletin
          WHERE p_currency_id IS NULL OR cb_curid = p_currency_id) AS ranges
      ON ranges.cb_curid = rate.cb_curid AND ranges.cb_Sdate <=> rate.cb_Sdate
    SET rate.cb_Edate = ranges.next_start - INTERVAL 1 DAY;
END$$

-- Makes a rate valid from a day until the next dated rate. It replaces a rate that begins on the same day.
-- The last argument is reserved; callers pass 1.
DROP PROCEDURE IF EXISTS Acc_UpdateCurrBulletin$$
CREATE PROCEDURE Acc_UpdateCurrBulletin(p_currency_id INT, p_rate DECIMAL(28,14), p_date DATE, p_reserved INT)
BEGIN
    IF p_rate <= 0 OR p_currency_id = 1 THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A dated rate needs a foreign currency and a rate above 0';
    END IF;
    CALL acc_LockBooks();
    DELETE FROM currency_bulletin WHERE cb_curid = p_currency_id AND cb_Sdate <=> p_date;
    INSERT INTO currency_bulletin (cb_curid, cb_Sdate, cb_CurEqaul) VALUES (p_currency_id, p_date, p_rate);
    CALL acc_CloseRateRanges(p_currency_id);
END$$

-- Repairs the dated rates, so that from a currency's first rate on exactly one row holds for every day.
DROP PROCEDURE IF EXISTS Acc_ReBuildCurrBulletin$$
CREATE PROCEDURE Acc_ReBuildCurrBulletin()
BEGIN
    DECLARE v_currency_id, v_surplus INT;
    DECLARE v_start DATE;
    DECLARE v_repeated CURSOR FOR
        SELECT cb_curid, cb_Sdate, COUNT(*) - 1 FROM currency_bulletin GROUP BY cb_curid, cb_Sdate HAVING COUNT(*) > 1;

    CALL acc_LockBooks();
    OPEN v_repeated;
    BEGIN
        DECLARE EXIT HANDLER FOR NOT FOUND CLOSE v_repeated;
        LOOP
            FETCH v_repeated INTO v_currency_id, v_start, v_surplus;
            DELETE FROM currency_bulletin WHERE cb_curid = v_currency_id AND cb_Sdate <=> v_start LIMIT v_surplus;
        END LOOP;
    END;
    CALL acc_CloseRateRanges(NULL);
END$$

-- A currency's rate on a day: the dated one, else the standing one.
DROP FUNCTION IF EXISTS acc_RateOn$$
CREATE FUNCTION acc_RateOn(p_currency_id INT, p_date DATE) RETURNS DECIMAL(28,14)
    READS SQL DATA
BEGIN
    RETURN COALESCE(
        (SELECT NULLIF(cb_CurEqaul, 0)
         FROM currency_bulletin
         WHERE cb_curid = p_currency_id AND IFNULL(cb_Sdate <= p_date, TRUE) AND IFNULL(cb_Edate >= p_date, TRUE)
         ORDER BY cb_Sdate DESC
         LIMIT 1),
        (SELECT NULLIF(Cur_Equal, 0) FROM currency WHERE Cur_id = p_currency_id),
        1);
END$$

DELIMITER ;
