-- The numbers of bills. A series is a bill type with the types that its btype_billnumberingtype lists. Under the option
-- UseBillId all types share one series. With a series for each branch (the company's option or the type's) a branch
-- counts only its own bills; the main branch counts them all.

DELIMITER $$

-- A number of a type numbered by day starts with the integer of the day's text, what the type's picture before its "#"
-- writes: 1 October's "0110" of ddMM is 110. The routines below tell which numbers such a prefix owns once its running
-- part has grown, so that they never read as another day's. Bills and vouchers both use them.

-- A number as text with zeros in front up to the width; a longer one stays whole.
DROP FUNCTION IF EXISTS acc_ZeroPadded$$
CREATE FUNCTION acc_ZeroPadded(p_text VARCHAR(40), p_width INT) RETURNS VARCHAR(40)
    DETERMINISTIC NO SQL
BEGIN
    RETURN IF(CHAR_LENGTH(p_text) >= p_width, p_text, LPAD(p_text, p_width, '0'));
END$$

-- The item of a date picture at p_at, as the program reads pictures: a run of one letter in either case (p_letter in
-- lower case, p_count), text to copy (p_letter ''), or a morning/afternoon mark (p_letter 'a'). p_at moves past it.
DROP PROCEDURE IF EXISTS acc_NextPictureItem$$
CREATE PROCEDURE acc_NextPictureItem(p_picture VARCHAR(100), INOUT p_at INT, OUT p_letter VARCHAR(1),
                                     OUT p_count INT, OUT p_text VARCHAR(100))
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_first VARCHAR(1) DEFAULT LOWER(SUBSTRING(p_picture, p_at, 1));
    DECLARE v_end INT;

    SET p_letter = '', p_count = 0;
    IF v_first IN ('"', '''') THEN
        SET v_end = LOCATE(v_first, p_picture, p_at + 1);
        IF v_end = 0 THEN
            SET v_end = CHAR_LENGTH(p_picture) + 1;
        END IF;
        SET p_text = SUBSTRING(p_picture, p_at + 1, v_end - p_at - 1), p_at = v_end + 1;
    ELSEIF LOWER(SUBSTRING(p_picture, p_at, 3)) IN ('am/', 'amp', 'a/p') THEN
        SET p_letter = 'a', p_text = '', p_at = p_at + 3;
    ELSEIF LOCATE(v_first, 'ymdhnsztceg') = 0 THEN
        SET p_text = SUBSTRING(p_picture, p_at, 1), p_at = p_at + 1;
    ELSE
        SET p_letter = v_first, p_count = 1;
        WHILE LOWER(SUBSTRING(p_picture, p_at + p_count, 1)) = v_first DO
            SET p_count = p_count + 1;
        END WHILE;
        SET p_text = SUBSTRING(p_picture, p_at, p_count), p_at = p_at + p_count;
    END IF;
END$$

-- Whether a text of digits is what the date picture writes for some day (and time): read as the program reads it
-- (each number takes as many digits as its item may have, a two-digit year is the one at most 50 years past, what the
-- text ends before stays at its least value), then written again to the same text. Names, marks and whole formats
-- never write digits alone.
DROP FUNCTION IF EXISTS acc_IsADaysText$$
CREATE FUNCTION acc_IsADaysText(p_picture VARCHAR(100), p_text VARCHAR(40)) RETURNS BOOLEAN
    NOT DETERMINISTIC NO SQL
BEGIN
    DECLARE v_pass, v_at, v_count, v_taken, v_width, v_value INT;
    DECLARE v_letter, v_previous VARCHAR(1);
    DECLARE v_item VARCHAR(100);
    DECLARE v_rest VARCHAR(40) DEFAULT p_text;
    DECLARE v_written VARCHAR(200) DEFAULT '';
    DECLARE v_year, v_month, v_day INT DEFAULT 1;
    DECLARE v_hour, v_minute, v_second, v_millisecond INT DEFAULT 0;
    DECLARE v_earliest INT DEFAULT YEAR(CURDATE()) - 50;

    IF IFNULL(p_text, '') = '' OR p_text REGEXP '[^0-9]' THEN
        RETURN FALSE;
    END IF;
    -- The first pass reads the text, the second writes what it read.
    SET v_pass = 1;
    WHILE v_pass <= 2 DO
        SET v_at = 1, v_previous = '';
        WHILE v_at <= CHAR_LENGTH(p_picture) DO
            CALL acc_NextPictureItem(p_picture, v_at, v_letter, v_count, v_item);
            IF v_letter = 'm' AND v_previous = 'h' THEN
                SET v_letter = 'n';
            END IF;
            IF v_letter != '' THEN
                SET v_previous = v_letter;
            END IF;
            IF v_letter IN ('a', 'c', 't', 'e') OR (v_letter IN ('m', 'd') AND v_count > 2) THEN
                RETURN FALSE;
            END IF;
            SET v_width = CASE v_letter WHEN 'y' THEN IF(v_count <= 2, 2, 4) WHEN 'z' THEN LEAST(v_count, 3)
                                        WHEN '' THEN 0 WHEN 'g' THEN 0 ELSE LEAST(v_count, 2) END;
            IF v_pass = 1 AND v_rest != '' THEN
                IF v_letter = 'g' THEN
                    RETURN FALSE;
                ELSEIF v_letter = '' THEN
                    IF LEFT(v_rest, CHAR_LENGTH(TRIM(v_item))) != TRIM(v_item) THEN
                        RETURN FALSE;
                    END IF;
                    SET v_rest = SUBSTRING(v_rest, CHAR_LENGTH(TRIM(v_item)) + 1);
                ELSE
                    -- Each number takes at most its width; a month or day of one letter takes two as well.
                    SET v_taken = CASE WHEN v_letter = 'z' THEN 3 WHEN v_letter = 'y' THEN v_width ELSE 2 END;
                    SET v_taken = CHAR_LENGTH(LEFT(v_rest, v_taken));
                    SET v_value = CAST(LEFT(v_rest, v_taken) AS UNSIGNED), v_rest = SUBSTRING(v_rest, v_taken + 1);
                    CASE v_letter
                        WHEN 'y' THEN
                            SET v_year = IF(v_value >= 100, v_value,
                                            v_earliest DIV 100 * 100 + v_value
                                                + IF(v_earliest DIV 100 * 100 + v_value < v_earliest, 100, 0));
                        WHEN 'm' THEN SET v_month = v_value;
                        WHEN 'd' THEN SET v_day = v_value;
                        WHEN 'h' THEN SET v_hour = v_value;
                        WHEN 'n' THEN SET v_minute = v_value;
                        WHEN 's' THEN SET v_second = v_value;
                        ELSE SET v_millisecond = v_value;
                    END CASE;
                END IF;
            ELSEIF v_pass = 2 THEN
                SET v_written = CONCAT(v_written, CASE v_letter
                    WHEN '' THEN v_item
                    WHEN 'g' THEN ''
                    WHEN 'y' THEN acc_ZeroPadded(IF(v_count <= 2, v_year MOD 100, v_year), v_width)
                    WHEN 'm' THEN acc_ZeroPadded(v_month, v_width)
                    WHEN 'd' THEN acc_ZeroPadded(v_day, v_width)
                    WHEN 'h' THEN acc_ZeroPadded(v_hour, v_width)
                    WHEN 'n' THEN acc_ZeroPadded(v_minute, v_width)
                    WHEN 's' THEN acc_ZeroPadded(v_second, v_width)
                    ELSE acc_ZeroPadded(v_millisecond, v_width) END);
            END IF;
        END WHILE;
        IF v_pass = 1 AND (v_rest != '' OR v_month NOT BETWEEN 1 AND 12 OR v_year NOT BETWEEN 1 AND 9999
                           OR v_day NOT BETWEEN 1 AND DAY(LAST_DAY(MAKEDATE(v_year, 1) + INTERVAL v_month - 1 MONTH))
                           OR v_hour > 23 OR v_minute > 59 OR v_second > 59 OR v_millisecond > 999) THEN
            RETURN FALSE;
        END IF;
        SET v_pass = v_pass + 1;
    END WHILE;
    RETURN v_written = p_text;
END$$

-- The zeros that a day's prefix lost in front when its text became an integer: 1 for 1 October's "0110" of ddMM (110),
-- 0 for 11 January's "1101", or for a number that no day writes.
DROP FUNCTION IF EXISTS acc_DayPrefixLostZeros$$
CREATE FUNCTION acc_DayPrefixLostZeros(p_picture VARCHAR(100), p_prefix BIGINT) RETURNS INT
    NOT DETERMINISTIC NO SQL
BEGIN
    DECLARE v_lost INT DEFAULT 0;

    WHILE CHAR_LENGTH(p_prefix) + v_lost < 19 DO
        IF acc_IsADaysText(p_picture, acc_ZeroPadded(p_prefix, CHAR_LENGTH(p_prefix) + v_lost)) THEN
            RETURN v_lost;
        END IF;
        SET v_lost = v_lost + 1;
    END WHILE;
    RETURN 0;
END$$

-- The numbers with a running part p_scale wide (a power of 10 above p_base_scale, the start's) that read as the
-- prefix's own, as "first-last" ranges apart by commas in rising order: where the prefix lost a leading zero, a number
-- whose leading digits are another day's prefix and long enough to carry its running part is that day's (for 110 of
-- ddMM, 11010 is 11 January's "1101" and 0), so those are left out. Empty when none is left at that width.
DROP FUNCTION IF EXISTS acc_DayPrefixRanges$$
CREATE FUNCTION acc_DayPrefixRanges(p_picture VARCHAR(100), p_prefix BIGINT, p_scale BIGINT, p_base_scale BIGINT)
    RETURNS TEXT
    NOT DETERMINISTIC NO SQL
BEGIN
    DECLARE v_lost INT DEFAULT acc_DayPrefixLostZeros(p_picture, p_prefix);
    DECLARE v_length INT DEFAULT CHAR_LENGTH(p_prefix) + v_lost;
    -- 10 to the count of the running part's digits that could complete another day's prefix
    DECLARE v_leading BIGINT DEFAULT 1;
    DECLARE v_grown BIGINT DEFAULT p_scale DIV p_base_scale;
    DECLARE v_rest, v_lead, v_first, v_last BIGINT;
    DECLARE v_count INT;
    DECLARE v_digits VARCHAR(20);
    DECLARE v_other BOOLEAN;
    DECLARE v_ranges TEXT DEFAULT '';

    WHILE v_grown > 1 AND v_lost > 0 DO
        SET v_leading = v_leading * 10, v_grown = v_grown DIV 10, v_lost = v_lost - 1;
    END WHILE;
    SET v_rest = p_scale DIV v_leading, v_lead = 0, v_last = NULL;
    WHILE v_lead < v_leading DO
        SET v_digits = acc_ZeroPadded(v_lead, CHAR_LENGTH(v_leading) - 1), v_count = 1, v_other = FALSE;
        WHILE v_count <= CHAR_LENGTH(v_digits) AND NOT v_other DO
            SET v_other = acc_IsADaysText(p_picture,
                                          acc_ZeroPadded(CONCAT(p_prefix, LEFT(v_digits, v_count)), v_length));
            SET v_count = v_count + 1;
        END WHILE;
        IF NOT v_other THEN
            SET v_first = (p_prefix * v_leading + v_lead) * v_rest;
            IF v_last IS NOT NULL AND v_last + 1 = v_first THEN
                SET v_last = v_first + v_rest - 1;
            ELSE
                IF v_last IS NOT NULL THEN
                    SET v_ranges = CONCAT(v_ranges, v_last, ',');
                END IF;
                SET v_ranges = CONCAT(v_ranges, v_first, '-'), v_last = v_first + v_rest - 1;
            END IF;
        END IF;
        SET v_lead = v_lead + 1;
    END WHILE;
    RETURN IF(v_last IS NULL, '', CONCAT(v_ranges, v_last));
END$$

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

-- The highest voucher number of a type and kind between two bounds, or NULL; with p_branches, unless NULL, of the
-- branches it lists (apart by commas) alone. Unlike MAX(), the read walks the type's index from its end; the "+ 0"
-- keeps the server off the kind's index.
DROP PROCEDURE IF EXISTS acc_HighestVoucherNumber$$
CREATE PROCEDURE acc_HighestVoucherNumber(p_type_id INT, p_kind INT, p_branches TEXT, p_from BIGINT, p_to BIGINT,
                                          OUT p_highest BIGINT)
BEGIN
    SET p_highest = (SELECT Bn_Origin FROM acc_bonds
                     WHERE Bond_Type_ID = p_type_id AND Bn_Type + 0 = p_kind AND Bn_Origin BETWEEN p_from AND p_to
                       AND (p_branches IS NULL OR FIND_IN_SET(bond_brid, p_branches))
                     ORDER BY Bn_Origin DESC
                     LIMIT 1);
END$$

-- The highest number between two bounds of a bill series (acc_HighestBillNumber's arguments) or, with p_voucher, of
-- a voucher type (acc_HighestVoucherNumber's).
DROP PROCEDURE IF EXISTS acc_HighestNumberOf$$
CREATE PROCEDURE acc_HighestNumberOf(
    p_voucher BOOLEAN, p_type_id INT, p_branch_id INT, p_one_series BOOLEAN, p_per_branch BOOLEAN, p_up_to DATE,
    p_kind INT, p_branches TEXT, p_from BIGINT, p_to BIGINT, OUT p_highest BIGINT)
BEGIN
    SET p_highest = NULL;
    IF p_voucher THEN
        CALL acc_HighestVoucherNumber(p_type_id, p_kind, p_branches, p_from, p_to, p_highest);
    ELSE
        CALL acc_HighestBillNumber(p_type_id, p_branch_id, p_one_series, p_per_branch, FALSE, p_up_to, p_from, p_to,
                                   p_highest);
    END IF;
END$$

-- The next number of a series numbered by day, bills' or vouchers' (the series as acc_HighestNumberOf takes it),
-- whose day's text p_picture writes as p_prefix: with 2405 and the start 24050001 only the numbers with that prefix
-- count. When they run out, the running part grows by a digit: 240510000 follows 24059999. A prefix that lost a leading
-- zero (110 of ddMM on 1 October) grows into the numbers that tell no other day (11000, not 11 January's 11010); where
-- none is left, it grows as any prefix does: never a number twice, but one that reads as another day's.
DROP PROCEDURE IF EXISTS acc_NextDayPrefixedNumber$$
CREATE PROCEDURE acc_NextDayPrefixedNumber(
    p_voucher BOOLEAN, p_type_id INT, p_branch_id INT, p_one_series BOOLEAN, p_per_branch BOOLEAN, p_up_to DATE,
    p_kind INT, p_branches TEXT, p_picture VARCHAR(100), p_start BIGINT, p_prefix BIGINT, OUT p_number BIGINT)
BEGIN
    DECLARE v_scale BIGINT DEFAULT POW(10, GREATEST(CHAR_LENGTH(p_start) - CHAR_LENGTH(p_prefix), 1));
    DECLARE v_first BIGINT DEFAULT IF(p_start DIV v_scale = p_prefix, p_start, p_prefix * v_scale + 1);
    DECLARE v_highest, v_base_scale, v_next, v_from, v_to BIGINT;
    DECLARE v_own BIGINT DEFAULT NULL;
    DECLARE v_ranges TEXT;
    DECLARE v_count, v_at INT;

    CALL acc_HighestNumberOf(p_voucher, p_type_id, p_branch_id, p_one_series, p_per_branch, p_up_to, p_kind,
                             p_branches, p_prefix * v_scale, (p_prefix + 1) * v_scale - 1, v_highest);
    IF v_highest IS NOT NULL AND (v_highest + 1) DIV v_scale != p_prefix
        AND acc_DayPrefixLostZeros(p_picture, p_prefix) > 0 THEN
        SET v_base_scale = v_scale, v_scale = v_scale * 10;
        own: WHILE p_prefix * v_scale < 92233720368547758 DO
            SET v_ranges = acc_DayPrefixRanges(p_picture, p_prefix, v_scale, v_base_scale);
            SET v_count = IF(v_ranges = '', 0, CHAR_LENGTH(v_ranges) - CHAR_LENGTH(REPLACE(v_ranges, ',', '')) + 1);
            -- The highest within them, range by range from the last.
            SET v_highest = NULL, v_at = v_count;
            WHILE v_highest IS NULL AND v_at > 0 DO
                SET v_from = SUBSTRING_INDEX(SUBSTRING_INDEX(SUBSTRING_INDEX(v_ranges, ',', v_at), ',', -1), '-', 1);
                SET v_to = SUBSTRING_INDEX(SUBSTRING_INDEX(v_ranges, ',', v_at), '-', -1);
                CALL acc_HighestNumberOf(p_voucher, p_type_id, p_branch_id, p_one_series, p_per_branch, p_up_to,
                                         p_kind, p_branches, v_from, v_to, v_highest);
                SET v_at = v_at - 1;
            END WHILE;
            SET v_at = 1, v_next = IF(v_highest IS NULL, p_prefix * v_scale + v_scale DIV 10, v_highest + 1);
            WHILE v_at <= v_count AND v_own IS NULL DO
                SET v_from = SUBSTRING_INDEX(SUBSTRING_INDEX(SUBSTRING_INDEX(v_ranges, ',', v_at), ',', -1), '-', 1);
                SET v_to = SUBSTRING_INDEX(SUBSTRING_INDEX(v_ranges, ',', v_at), '-', -1);
                -- After the highest, on in its range or at the next; with none taken the running part counts on (9 to
                -- 10) where that number is the prefix's own, or else starts the first range.
                IF v_next BETWEEN v_from AND v_to THEN
                    SET v_own = v_next;
                ELSEIF v_highest IS NOT NULL AND v_next < v_from THEN
                    SET v_own = v_from;
                END IF;
                SET v_at = v_at + 1;
            END WHILE;
            IF v_own IS NULL AND v_highest IS NULL AND v_count > 0 THEN
                SET v_own = SUBSTRING_INDEX(v_ranges, '-', 1);
            END IF;
            IF v_own IS NOT NULL THEN
                LEAVE own;
            END IF;
            SET v_scale = v_scale * 10;
        END WHILE;
        IF v_own IS NULL THEN
            SET v_scale = v_base_scale;
            CALL acc_HighestNumberOf(p_voucher, p_type_id, p_branch_id, p_one_series, p_per_branch, p_up_to, p_kind,
                                     p_branches, p_prefix * v_scale, (p_prefix + 1) * v_scale - 1, v_highest);
        END IF;
    END IF;
    widen: LOOP
        IF v_own IS NOT NULL OR v_highest IS NULL OR (v_highest + 1) DIV v_scale = p_prefix
            OR p_prefix * v_scale >= 92233720368547758 THEN
            LEAVE widen;
        END IF;
        SET v_first = p_prefix * v_scale * 10 + v_scale, v_scale = v_scale * 10;
        CALL acc_HighestNumberOf(p_voucher, p_type_id, p_branch_id, p_one_series, p_per_branch, p_up_to, p_kind,
                                 p_branches, p_prefix * v_scale, (p_prefix + 1) * v_scale - 1, v_highest);
    END LOOP;
    SET p_number = IFNULL(v_own, IFNULL(v_highest + 1, v_first));
END$$

-- The next number of a series, or p_start for its first bill. It only looks: acc_insup_bill takes the number.
-- p_next_key asks for the next Bill_ID instead, p_next_reference for the next R_ID. With a date prefix the numbers run
-- within the day's own (acc_NextDayPrefixedNumber).
-- The session's branches are not used: a number depends on the bill's branch, not on who writes it.
DROP PROCEDURE IF EXISTS acc_GetBillNewID$$
CREATE PROCEDURE acc_GetBillNewID(
    p_type_id INT, p_start BIGINT, p_branch_id INT, p_session_branch_id INT, p_session_branches LONGTEXT,
    p_next_key BOOLEAN, p_next_reference BOOLEAN, p_up_to DATE, p_one_series BOOLEAN, p_per_branch BOOLEAN,
    p_prefix BIGINT, OUT p_number VARCHAR(20))
BEGIN
    DECLARE v_highest, v_next BIGINT;
    DECLARE v_picture VARCHAR(100);

    IF p_next_key THEN
        SET v_highest = (SELECT MAX(Bill_ID) FROM bill);
    ELSEIF p_next_reference OR p_prefix <= 0 THEN
        CALL acc_HighestBillNumber(p_type_id, p_branch_id, p_one_series, p_per_branch, p_next_reference, p_up_to,
                                   1, 9223372036854775807, v_highest);
    ELSE
        SET v_picture = (SELECT SUBSTRING_INDEX(BType_idformat, '#', 1) FROM bill_type WHERE BType_ID = p_type_id);
        CALL acc_NextDayPrefixedNumber(FALSE, p_type_id, p_branch_id, p_one_series, p_per_branch, p_up_to, 0, NULL,
                                       v_picture, p_start, p_prefix, v_next);
    END IF;
    SET p_number = IFNULL(v_next, IFNULL(v_highest + 1, GREATEST(p_start, 1)));
END$$

DELIMITER ;
