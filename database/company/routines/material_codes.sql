-- The codes of materials.

DELIMITER $$

-- The next material code of a class: the class's code and a running number, of three digits unless the class's
-- materials use another width. A code that any material has is skipped. NULL when there is no such class.
DROP FUNCTION IF EXISTS Acc_GeneratMatCode$$
CREATE FUNCTION Acc_GeneratMatCode(p_class_id INT) RETURNS VARCHAR(255)
    READS SQL DATA
BEGIN
    DECLARE v_class_code VARCHAR(255) DEFAULT
        (SELECT Material_Class_Code FROM material_class WHERE Material_Class_ID = p_class_id);
    DECLARE v_code VARCHAR(255);
    DECLARE v_number, v_width INT;

    -- More than six digits are no running number: someone has typed a barcode as the code.
    SELECT IFNULL(MAX(CAST(running AS SIGNED)), 0), IFNULL(MIN(CHAR_LENGTH(running)), 3) INTO v_number, v_width
    FROM (SELECT SUBSTRING(Material_code, CHAR_LENGTH(v_class_code) + 1) AS running
          FROM material
          WHERE Material_Class_ID = p_class_id AND LEFT(Material_code, CHAR_LENGTH(v_class_code)) = v_class_code) AS used
    WHERE running REGEXP '^[0-9]{1,6}$';

    REPEAT
        SET v_number = v_number + 1;
        SET v_code = CONCAT(v_class_code, LPAD(v_number, GREATEST(v_width, CHAR_LENGTH(v_number)), '0'));
    UNTIL NOT EXISTS (SELECT 1 FROM material WHERE Material_code = v_code) END REPEAT;
    RETURN v_code;
END$$

DELIMITER ;
