-- Functions for the program's own queries and for stored formulas. None reads a table.

DELIMITER $$

-- A value as a multiple of p_step: mode 0 the one below, 1 the one above, 2 the nearest (a tie goes to the one above,
-- on both sides of zero, as the program rounds an element of a formula to its step).
-- A step of 0 does not round. With p_absolute the sign is dropped first.
DROP FUNCTION IF EXISTS Acc_RoundToNereast$$
CREATE FUNCTION Acc_RoundToNereast(p_mode INT, p_step DECIMAL(28,14), p_absolute BOOLEAN, p_value DECIMAL(48,20))
    RETURNS DECIMAL(48,20)
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_value DECIMAL(48,20) DEFAULT IF(p_absolute, ABS(p_value), p_value);
    DECLARE v_steps DECIMAL(60,9);

    IF IFNULL(p_step, 0) = 0 THEN
        RETURN v_value;
    END IF;
    -- Nine places, so that the crumbs of a division (10 / 3 * 3) do not cost a whole step.
    SET v_steps = ROUND(v_value / ABS(p_step), 9);
    RETURN ABS(p_step) * CASE p_mode WHEN 1 THEN CEILING(v_steps) WHEN 2 THEN FLOOR(v_steps + 0.5) ELSE FLOOR(v_steps) END;
END$$

-- The part of a text at an index counted from 0, split at a separator of any length. Empty past the end.
DROP FUNCTION IF EXISTS Acc_GetStrbyIndex$$
CREATE FUNCTION Acc_GetStrbyIndex(p_text TEXT, p_separator VARCHAR(50), p_index INT) RETURNS VARCHAR(512)
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v_start INT DEFAULT
        IF(p_index = 0, 1, CHAR_LENGTH(SUBSTRING_INDEX(p_text, p_separator, p_index)) + CHAR_LENGTH(p_separator) + 1);

    RETURN IF(p_index < 0, '', IFNULL(LEFT(SUBSTRING_INDEX(SUBSTRING(p_text, v_start), p_separator, 1), 512), ''));
END$$

-- 1 when a position lies inside a polygon, whose corners are two comma lists of equal length; else 0, and 0 too for
-- anything that is not a number. It counts the edges that a line due east from the position crosses.
DROP FUNCTION IF EXISTS Acc_IsPositionInPolygon$$
CREATE FUNCTION Acc_IsPositionInPolygon(p_lat TEXT, p_lng TEXT, p_lats LONGTEXT, p_lngs LONGTEXT) RETURNS INT
    DETERMINISTIC NO SQL
BEGIN
    -- As bytes, a position in a long list is reached without counting the characters before it.
    DECLARE v_lats LONGBLOB DEFAULT TRIM(BOTH ',' FROM TRIM(IFNULL(p_lats, '')));
    DECLARE v_lngs LONGBLOB DEFAULT TRIM(BOTH ',' FROM TRIM(IFNULL(p_lngs, '')));
    DECLARE v_lat_at, v_lng_at INT DEFAULT 1;
    DECLARE v_lat_end, v_lng_end INT;
    DECLARE v_y, v_x, v_y1, v_x1, v_y2, v_x2 DOUBLE;
    DECLARE v_inside BOOLEAN DEFAULT FALSE;
    DECLARE EXIT HANDLER FOR SQLWARNING, SQLSTATE '22007', SQLSTATE '22003', 1265, 1366 RETURN 0;

    IF TRIM(IFNULL(p_lat, '')) = '' OR TRIM(IFNULL(p_lng, '')) = '' OR v_lats = '' OR v_lngs = '' THEN
        RETURN 0;
    END IF;
    SET v_y = TRIM(p_lat), v_x = TRIM(p_lng),
        v_y2 = SUBSTRING_INDEX(v_lats, ',', -1), v_x2 = SUBSTRING_INDEX(v_lngs, ',', -1),
        v_lats = CONCAT(v_lats, ','), v_lngs = CONCAT(v_lngs, ',');

    LOOP
        SET v_lat_end = LOCATE(',', v_lats, v_lat_at), v_lng_end = LOCATE(',', v_lngs, v_lng_at);
        IF v_lat_end = 0 OR v_lng_end = 0 THEN
            RETURN v_inside AND v_lat_end = v_lng_end;
        END IF;
        SET v_y1 = v_y2, v_x1 = v_x2,
            v_y2 = SUBSTRING(v_lats, v_lat_at, v_lat_end - v_lat_at),
            v_x2 = SUBSTRING(v_lngs, v_lng_at, v_lng_end - v_lng_at),
            v_lat_at = v_lat_end + 1, v_lng_at = v_lng_end + 1;
        IF (v_y1 > v_y) <> (v_y2 > v_y) AND v_x < v_x1 + (v_x2 - v_x1) * (v_y - v_y1) / (v_y2 - v_y1) THEN
            SET v_inside = NOT v_inside;
        END IF;
    END LOOP;
END$$

DELIMITER ;
