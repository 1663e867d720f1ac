-- Each line of a bill keeps what it booked, in the company's currency: its net after its share of the bill's discount,
-- addition and rounding, its VAT, and its cost, each signed as the line's own value. The save writes them; the bills
-- stored before get them from what their postings hold: the net of the whole sale without its VAT (the insurer's part
-- too, which the sales account holds), and the VAT, each spread over the lines as the lines were costed, at the
-- company's decimals, the last priced line taking what the rounding leaves (the last line with a cent of VAT, for the
-- VAT); the cost of the units at the continuous price, else at the stock's, and goods bought at what the stock took
-- them at. A component of a recipe keeps nothing: its line carries it. The point of sale's lines have the same
-- columns. A table that has them already is only filled again, in a form that both servers accept.
DROP PROCEDURE IF EXISTS step_add_line_shares;
DELIMITER $$
CREATE PROCEDURE step_add_line_shares(IN bills_table VARCHAR(64), IN lines_table VARCHAR(64))
BEGIN
    DECLARE present INT DEFAULT 0;
    DECLARE digits INT DEFAULT 2;
    SELECT count(*) INTO present
    FROM information_schema.columns
    WHERE table_schema = database() AND table_name = lines_table AND column_name = 'bd_booknet';
    IF present = 0 THEN
        SET @statement = concat('ALTER TABLE ', lines_table,
                                ' ADD COLUMN bd_booknet DECIMAL(28,10) NOT NULL DEFAULT 0,',
                                ' ADD COLUMN bd_bookvat DECIMAL(28,10) NOT NULL DEFAULT 0,',
                                ' ADD COLUMN bd_bookcost DECIMAL(28,10) NOT NULL DEFAULT 0');
        PREPARE step FROM @statement;
        EXECUTE step;
        DEALLOCATE PREPARE step;
    END IF;

    -- The company's price decimals, as the program rounds prices.
    SET digits = (SELECT if(coalesce((SELECT OP_Value FROM a_options WHERE OP_Var = 'roundafet_comma'), '1') = '1',
                            coalesce((SELECT cast(OP_Value AS SIGNED) FROM a_options WHERE OP_Var = 'comma_price'), 2),
                            3));

    DROP TEMPORARY TABLE IF EXISTS step_line_shares;
    CREATE TEMPORARY TABLE step_line_shares (
        line_id INT NOT NULL,
        net     DECIMAL(28,10) NOT NULL DEFAULT 0,
        vat     DECIMAL(28,10) NOT NULL DEFAULT 0,
        cost    DECIMAL(28,10) NOT NULL DEFAULT 0,
        PRIMARY KEY (line_id)
    ) ENGINE = InnoDB;

    SET @statement = concat(
        'INSERT INTO step_line_shares (line_id, net, vat, cost) ',
        'SELECT line_id, ',
        '       if(line_id = net_taker, net + booked_net - sum(net) OVER (PARTITION BY bill_id), net), ',
        '       if(line_id = vat_taker, vat + booked_vat - sum(vat) OVER (PARTITION BY bill_id), vat), ',
        '       cost ',
        'FROM (SELECT line_id, bill_id, booked_net, booked_vat, cost, ',
        '             coalesce(max(if(priced, line_id, NULL)) OVER (PARTITION BY bill_id), ',
        '                      max(line_id) OVER (PARTITION BY bill_id)) AS net_taker, ',
        '             coalesce(max(if(round(vat, ', digits, ') <> 0, line_id, NULL)) OVER (PARTITION BY bill_id), ',
        '                      max(if(priced, line_id, NULL)) OVER (PARTITION BY bill_id), ',
        '                      max(line_id) OVER (PARTITION BY bill_id)) AS vat_taker, ',
        '             coalesce(round(booked_net * value / nullif(sum(value) OVER (PARTITION BY bill_id), 0), ', digits, '), 0) AS net, ',
        '             coalesce(round(booked_vat * vat / nullif(sum(vat) OVER (PARTITION BY bill_id), 0), ', digits, '), ',
        '                      round(booked_vat * value / nullif(sum(value) OVER (PARTITION BY bill_id), 0), ', digits, '), 0) AS vat ',
        '      FROM (SELECT bill_detail.Bill_Detail_ID AS line_id, bill_detail.bill_id AS bill_id, ',
        '                   (round(bill.total, ', digits, ') - bill.Bill_VAtVal) * bill.Cur_Equal AS booked_net, ',
        '                   bill.Bill_VAtVal * bill.Cur_Equal AS booked_vat, ',
        '                   bill_detail.costprice * (bill_detail.Amount + bill_detail.Mat_Gift) ',
        '                       / coalesce(nullif(units.Ut_Equal, 0), 1) AS value, ',
        '                   bill_detail.bd_vatval AS vat, ',
        '                   (bill_detail.Amount + bill_detail.Mat_Gift) / coalesce(nullif(units.Ut_Equal, 0), 1) ',
        '                       * if(bill_type.BType_iO = 1 AND bill_type.WorkasResturn <> ''Y'', bill_detail.costprice, ',
        '                            if(bill_detail.continuousinv_price <> 0, bill_detail.continuousinv_price, ',
        '                               bill_detail.costBuyprice)) * bill.Cur_Equal AS cost, ',
        '                   bill_detail.Price <> 0 AND bill_detail.Amount <> 0 AS priced ',
        '            FROM ', lines_table, ' bill_detail ',
        '                 JOIN ', bills_table, ' bill ON bill.bill_id = bill_detail.bill_id ',
        '                 JOIN bill_type ON bill_type.BType_ID = bill.Bill_Type_ID ',
        '                 LEFT JOIN (SELECT Ut_Id, max(Ut_Equal) AS Ut_Equal FROM units GROUP BY Ut_Id) units ',
        '                   ON units.Ut_Id = bill_detail.Unit_ID ',
        '            WHERE bill_detail.Process_Id = 0 AND bill_detail.Process_Material_ID <> 0) line) shared');
    PREPARE step FROM @statement;
    EXECUTE step;
    DEALLOCATE PREPARE step;

    SET @statement = concat('UPDATE ', lines_table, ' bill_detail JOIN step_line_shares ',
                            'ON step_line_shares.line_id = bill_detail.Bill_Detail_ID ',
                            'SET bill_detail.bd_booknet = step_line_shares.net, ',
                            '    bill_detail.bd_bookvat = step_line_shares.vat, ',
                            '    bill_detail.bd_bookcost = step_line_shares.cost');
    PREPARE step FROM @statement;
    EXECUTE step;
    DEALLOCATE PREPARE step;
    DROP TEMPORARY TABLE step_line_shares;
END$$
DELIMITER ;
CALL step_add_line_shares('bill', 'bill_detail');
CALL step_add_line_shares('pos_bill', 'pos_bill_detail');
DROP PROCEDURE step_add_line_shares;
