-- Each line of a bill keeps what it booked in the bill's own currency too, beside what it keeps in the company's:
-- its net after its share of the bill's discount, addition and rounding, and its VAT, each signed as the line's own
-- value: what they keep in the company's currency at the bill's rate, at the cent of the prices, the last priced line
-- taking what the rounding leaves of the bill's own net (its total without its VAT) and the last line with VAT that of
-- the bill's VAT. The save writes them so; the lines stored before get them here in the same way. A bill in the
-- company's currency keeps the same figures in both; one at a rate of 0 books nothing in the company's, so that its
-- takers keep all of its own. A component of a recipe keeps nothing: its line carries it. Figures are rounded as the
-- program rounds them, a half to the even cent.
DROP PROCEDURE IF EXISTS step_add_line_own_shares;
DELIMITER $$
CREATE PROCEDURE step_add_line_own_shares(IN bills_table VARCHAR(64), IN lines_table VARCHAR(64))
BEGIN
    DECLARE present INT DEFAULT 0;
    DECLARE digits INT DEFAULT 2;
    DECLARE scale VARCHAR(40);
    SELECT count(*) INTO present
    FROM information_schema.columns
    WHERE table_schema = database() AND table_name = lines_table AND column_name = 'bd_curnet';
    IF present = 0 THEN
        SET @statement = concat('ALTER TABLE ', lines_table,
                                ' ADD COLUMN bd_curnet DECIMAL(28,10) NOT NULL DEFAULT 0,',
                                ' ADD COLUMN bd_curvat DECIMAL(28,10) NOT NULL DEFAULT 0');
        PREPARE step FROM @statement;
        EXECUTE step;
        DEALLOCATE PREPARE step;
    END IF;

    -- The company's price decimals, as the program rounds prices.
    SET digits = (SELECT if(coalesce((SELECT OP_Value FROM a_options WHERE OP_Var = 'roundafet_comma'), '1') = '1',
                            coalesce((SELECT cast(OP_Value AS SIGNED) FROM a_options WHERE OP_Var = 'comma_price'), 2),
                            3));
    SET scale = concat('1', repeat('0', digits));
    SET @even = concat('(round({x}, ', digits, ') - if(abs({x}) * ', scale, ' - floor(abs({x}) * ', scale, ') = 0.5 ',
                       'AND mod(floor(abs({x}) * ', scale, '), 2) = 0, sign({x}) / ', scale, ', 0))');

    -- The bills in the company's currency keep the same figures.
    SET @statement = concat('UPDATE ', lines_table, ' bill_detail JOIN ', bills_table, ' bill ',
                            'ON bill.bill_id = bill_detail.bill_id ',
                            'SET bill_detail.bd_curnet = bill_detail.bd_booknet, ',
                            '    bill_detail.bd_curvat = bill_detail.bd_bookvat ',
                            'WHERE bill.Cur_Equal = 1');
    PREPARE step FROM @statement;
    EXECUTE step;
    DEALLOCATE PREPARE step;

    DROP TEMPORARY TABLE IF EXISTS step_line_own_shares;
    CREATE TEMPORARY TABLE step_line_own_shares (
        line_id INT NOT NULL,
        net     DECIMAL(28,10) NOT NULL DEFAULT 0,
        vat     DECIMAL(28,10) NOT NULL DEFAULT 0,
        PRIMARY KEY (line_id)
    ) ENGINE = InnoDB;
    SET @statement = concat(
        'INSERT INTO step_line_own_shares (line_id, net, vat) ',
        'SELECT line_id, ',
        '       if(line_id = net_taker, net + own_net - sum(net) OVER (PARTITION BY bill_id), net), ',
        '       if(line_id = vat_taker, vat + own_vat - sum(vat) OVER (PARTITION BY bill_id), vat) ',
        'FROM (SELECT line_id, bill_id, own_net, own_vat, net, vat, ',
        '             coalesce(max(if(priced, line_id, NULL)) OVER (PARTITION BY bill_id), ',
        '                      max(line_id) OVER (PARTITION BY bill_id)) AS net_taker, ',
        '             coalesce(max(if(vat <> 0, line_id, NULL)) OVER (PARTITION BY bill_id), ',
        '                      max(if(priced, line_id, NULL)) OVER (PARTITION BY bill_id), ',
        '                      max(line_id) OVER (PARTITION BY bill_id)) AS vat_taker ',
        '      FROM (SELECT bill_detail.Bill_Detail_ID AS line_id, bill_detail.bill_id AS bill_id, ',
        '                   ', replace(@even, '{x}', '(bill.total - bill.Bill_VAtVal)'), ' AS own_net, ',
        '                   ', replace(@even, '{x}', 'bill.Bill_VAtVal'), ' AS own_vat, ',
        '                   ', replace(@even, '{x}', 'coalesce(bill_detail.bd_booknet / nullif(bill.Cur_Equal, 0), 0)'),
        ' AS net, ',
        '                   ', replace(@even, '{x}', 'coalesce(bill_detail.bd_bookvat / nullif(bill.Cur_Equal, 0), 0)'),
        ' AS vat, ',
        '                   bill_detail.Price <> 0 AND bill_detail.Amount <> 0 AS priced ',
        '            FROM ', lines_table, ' bill_detail ',
        '                 JOIN ', bills_table, ' bill ON bill.bill_id = bill_detail.bill_id ',
        '            WHERE bill.Cur_Equal <> 1 ',
        '                  AND bill_detail.Process_Id = 0 AND bill_detail.Process_Material_ID <> 0) line) shared');
    PREPARE step FROM @statement;
    EXECUTE step;
    DEALLOCATE PREPARE step;

    SET @statement = concat('UPDATE ', lines_table, ' bill_detail JOIN step_line_own_shares ',
                            'ON step_line_own_shares.line_id = bill_detail.Bill_Detail_ID ',
                            'SET bill_detail.bd_curnet = step_line_own_shares.net, ',
                            '    bill_detail.bd_curvat = step_line_own_shares.vat');
    PREPARE step FROM @statement;
    EXECUTE step;
    DEALLOCATE PREPARE step;
    DROP TEMPORARY TABLE step_line_own_shares;
END$$
DELIMITER ;
CALL step_add_line_own_shares('bill', 'bill_detail');
CALL step_add_line_own_shares('pos_bill', 'pos_bill_detail');
DROP PROCEDURE step_add_line_own_shares;
