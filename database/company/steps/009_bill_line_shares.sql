-- Each line of a bill keeps what it booked, in the company's currency: its net after its share of the bill's discount,
-- addition and rounding, its VAT, and its cost, each signed as the line's own value. The save writes them; the bills
-- stored before get them from what their postings hold: the net of the whole sale without its VAT (the insurer's part
-- too, which the sales account holds), and the VAT, each spread over the lines as the lines were costed, at the
-- company's decimals, the last priced line taking what the rounding leaves (the last line with a cent of VAT, for the
-- VAT); the cost of the units at the continuous price, else at the stock's, at the cent as the save books it, the last
-- line with a cost taking what is left of the cost that the bill's voucher posts on the type's accounts, where that is
-- the lines' cost but for the cent that each line's lot may round to (a cost posted on a material's own accounts is
-- not the whole); and goods bought at what the stock takes them at: each line's cost at the cent of the bill's
-- currency, the last line with a cost taking what the rounding leaves of the whole at the cent. A component of a
-- recipe keeps nothing: its line carries it. The point of sale's lines have the same columns. A table that has them
-- already is only filled again, in a form that both servers accept.
-- Where the prices include the VAT, a line weighs its price less its VAT with its part of the net of the bill's discount
-- and addition at its own rate, and its VAT with its part of their VAT: each is shared over the rates as the lines'
-- prices come to them, at the cent, the highest rate taking what the rounding leaves, and carries the VAT of its part
-- at that rate; the discount and the addition are what the bill's other postings hold on their sides, as the bill is
-- opened again. Figures are rounded as the program rounds them, a half to the even cent. A type's flag is set where it
-- is a yes, a true or a digit other than 0, as the program reads it.
DROP PROCEDURE IF EXISTS step_add_line_shares;
DELIMITER $$
CREATE PROCEDURE step_add_line_shares(IN bills_table VARCHAR(64), IN lines_table VARCHAR(64))
BEGIN
    DECLARE present INT DEFAULT 0;
    DECLARE digits INT DEFAULT 2;
    DECLARE scale VARCHAR(40);
    DECLARE included VARCHAR(255);
    DECLARE net_price VARCHAR(512);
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

    -- A figure rounded to the company's decimals, a half to the even digit: {x} stands for the figure.
    SET scale = concat('1', repeat('0', digits));
    SET @even = concat('(round({x}, ', digits, ') - if(abs({x}) * ', scale, ' - floor(abs({x}) * ', scale, ') = 0.5 ',
                       'AND mod(floor(abs({x}) * ', scale, '), 2) = 0, sign({x}) / ', scale, ', 0))');
    -- The bills whose prices include a VAT that applies, and what a line's goods come to after its own discounts.
    SET included = concat('(upper(bill_type.btype_usettc) IN (''Y'', ''T'') OR bill_type.btype_usettc BETWEEN ''1'' AND ''9'') ',
                          'AND bill.bill_vatstat = 0 AND ',
                          if(coalesce((SELECT OP_Value FROM a_options WHERE OP_Var = 'EnableVat'), '0') = '1',
                             'TRUE', 'FALSE'));
    SET net_price = concat('(bill_detail.Price * bill_detail.Amount / coalesce(nullif(units.Ut_Equal, 0), 1) ',
                           '- bill_detail.MatDiscount + bill_detail.MatAdd',
                           if(coalesce((SELECT OP_Value FROM a_options WHERE OP_Var = 'EnableBillDbDiscount'), '0') = '1',
                              ' - bill_detail.MatDiscount2', ''), ')');

    -- What the bill's discount and addition carry at each rate, of the net and of the VAT. A posting with a counter
    -- account stands on both sides, and the voucher's postings stand for the side table's.
    DROP TEMPORARY TABLE IF EXISTS step_rate_adjustments;
    CREATE TEMPORARY TABLE step_rate_adjustments (
        bill_id INT NOT NULL,
        rate    DECIMAL(28,10) NOT NULL,
        net     DECIMAL(28,10) NOT NULL DEFAULT 0,
        vat     DECIMAL(28,10) NOT NULL DEFAULT 0,
        PRIMARY KEY (bill_id, rate)
    ) ENGINE = InnoDB;
    SET @statement = concat(
        'INSERT INTO step_rate_adjustments (bill_id, rate, net, vat) ',
        'SELECT bill_id, rate, (addition - addition_vat) - (discount - discount_vat), addition_vat - discount_vat ',
        'FROM (SELECT bill_id, rate, discount, addition, ',
        '             if(rate = 0, 0, if(on_top, ', replace(@even, '{x}', 'discount * rate / 100'), ', ',
        '                                discount - ', replace(@even, '{x}', 'discount / (1 + rate / 100)'), ')) AS discount_vat, ',
        '             if(rate = 0, 0, if(on_top, ', replace(@even, '{x}', 'addition * rate / 100'), ', ',
        '                                addition - ', replace(@even, '{x}', 'addition / (1 + rate / 100)'), ')) AS addition_vat ',
        '      FROM (SELECT bill_id, rate, on_top, ',
        '                   if(rate = top_rate, bill_discount - (sum(discount_part) OVER (PARTITION BY bill_id) - discount_part), ',
        '                      discount_part) AS discount, ',
        '                   if(rate = top_rate, bill_addition - (sum(addition_part) OVER (PARTITION BY bill_id) - addition_part), ',
        '                      addition_part) AS addition ',
        '            FROM (SELECT bill_id, rate, on_top, bill_discount, bill_addition, ',
        '                         max(rate) OVER (PARTITION BY bill_id) AS top_rate, ',
        '                         ', replace(@even, '{x}', 'bill_discount * prices / sum(prices) OVER (PARTITION BY bill_id)'), ' AS discount_part, ',
        '                         ', replace(@even, '{x}', 'bill_addition * prices / sum(prices) OVER (PARTITION BY bill_id)'), ' AS addition_part ',
        '                  FROM (SELECT rated.bill_id, rated.rate, rated.on_top, rated.prices, ',
        '                               ', replace(@even, '{x}', 'if(sides.direction = 1, sides.credit, sides.debit)'), ' AS bill_discount, ',
        '                               ', replace(@even, '{x}', 'if(sides.direction = 1, sides.debit, sides.credit)'), ' AS bill_addition, ',
        '                               sum(rated.prices) OVER (PARTITION BY rated.bill_id) AS gross ',
        '                        FROM (SELECT bill_detail.bill_id AS bill_id, bill_detail.bd_vatper AS rate, ',
        '                                     max(upper(bill_type.btype_usevat) IN (''Y'', ''T'') ',
        '                                         OR bill_type.btype_usevat BETWEEN ''1'' AND ''9'') AS on_top, ',
        '                                     sum(', net_price, ') AS prices ',
        '                              FROM ', lines_table, ' bill_detail ',
        '                                   JOIN ', bills_table, ' bill ON bill.bill_id = bill_detail.bill_id ',
        '                                   JOIN bill_type ON bill_type.BType_ID = bill.Bill_Type_ID ',
        '                                   LEFT JOIN (SELECT Ut_Id, max(Ut_Equal) AS Ut_Equal FROM units GROUP BY Ut_Id) units ',
        '                                     ON units.Ut_Id = bill_detail.Unit_ID ',
        '                              WHERE ', included, ' AND bill_detail.Process_Id = 0 ',
        '                                    AND bill_detail.Process_Material_ID <> 0 ',
        '                                    AND bill_detail.Price <> 0 AND bill_detail.Amount <> 0 ',
        '                              GROUP BY bill_detail.bill_id, bill_detail.bd_vatper) rated ',
        '                             JOIN (SELECT bill.bill_id AS bill_id, bill_type.BType_iO AS direction, ',
        '                                          if(coalesce(voucher.postings, 0) > 0, voucher.debit, coalesce(side.debit, 0)) AS debit, ',
        '                                          if(coalesce(voucher.postings, 0) > 0, voucher.credit, coalesce(side.credit, 0)) AS credit ',
        '                                   FROM ', bills_table, ' bill ',
        '                                        JOIN bill_type ON bill_type.BType_ID = bill.Bill_Type_ID ',
        '                                        LEFT JOIN (SELECT moves.bill_id AS bill_id, count(*) AS postings, ',
        '                                                          sum(greatest(moves.value, 0)) AS debit, sum(greatest(-moves.value, 0)) AS credit ',
        '                                                   FROM (SELECT bill.bill_id AS bill_id, ',
        '                                                                if(moves.Cur_Id = 0 OR (moves.Cur_Id = bill.Cur_Id AND moves.Cur_Equal = bill.Cur_Equal), ',
        '                                                                   moves.MM_Val, moves.MM_Val * moves.Cur_Equal / nullif(bill.Cur_Equal, 0)) AS value ',
        '                                                         FROM ', bills_table, ' bill ',
        '                                                              JOIN bill_type ON bill_type.BType_ID = bill.Bill_Type_ID ',
        '                                                              JOIN acc_moneymoves moves ON moves.MM_Bn_Id = bill.Bill_Bonds_ID ',
        '                                                         WHERE ', included, ' AND bill.Bill_Bonds_ID <> 0 ',
        '                                                               AND moves.MM_BD_ID IN (-1, -50) AND moves.MM_Acc_Id > 0) moves ',
        '                                                   GROUP BY moves.bill_id) voucher ON voucher.bill_id = bill.bill_id ',
        '                                        LEFT JOIN (SELECT posted.bill_id AS bill_id, ',
        '                                                          sum(greatest(posted.value, 0) + if(posted.against <> 0, greatest(-posted.value, 0), 0)) AS debit, ',
        '                                                          sum(greatest(-posted.value, 0) + if(posted.against <> 0, greatest(posted.value, 0), 0)) AS credit ',
        '                                                   FROM (SELECT bill.bill_id AS bill_id, side.bamm_racc_id AS against, ',
        '                                                                if(side.bamm_cur_id = 0 OR (side.bamm_cur_id = bill.Cur_Id AND side.bamm_cur_Equal = bill.Cur_Equal), ',
        '                                                                   side.bamm_val, side.bamm_val * side.bamm_cur_Equal / nullif(bill.Cur_Equal, 0)) AS value ',
        '                                                         FROM ', bills_table, ' bill ',
        '                                                              JOIN bill_type ON bill_type.BType_ID = bill.Bill_Type_ID ',
        '                                                              JOIN ', bills_table, '_addmmdetails side ON side.bamm_bill_id = bill.bill_id ',
        '                                                         WHERE ', included, ' AND side.bamm_origin <> -5 AND side.bamm_acc_id > 0) posted ',
        '                                                   GROUP BY posted.bill_id) side ON side.bill_id = bill.bill_id ',
        '                                   WHERE ', included, ') sides ON sides.bill_id = rated.bill_id) bill_sides ',
        '                  WHERE gross <> 0 AND (bill_discount <> 0 OR bill_addition <> 0)) parted) shared) taxed');
    PREPARE step FROM @statement;
    EXECUTE step;
    DEALLOCATE PREPARE step;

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
        '       if(bought, rate * if(line_id = cost_taker, ',
        '                            bought_whole - sum(bought_cost) OVER (PARTITION BY bill_id) + bought_cost, ',
        '                            bought_cost), ',
        '          if(line_id = cost_taker AND posted_cost IS NOT NULL, ',
        '             posted_cost - sum(if(bought, 0, cost)) OVER (PARTITION BY bill_id) + cost, cost)) ',
        'FROM (SELECT line_id, bill_id, booked_net, booked_vat, cost, bought, rate, bought_cost, bought_whole, ',
        '             cost_taker, net_taker, vat_taker, posted_cost, ',
        '             coalesce(', replace(@even, '{x}', 'raw_net'), ', 0) AS net, ',
        '             coalesce(', replace(@even, '{x}', 'raw_vat'), ', 0) AS vat ',
        'FROM (SELECT line_id, bill_id, booked_net, booked_vat, bought, rate, ',
        '             ', replace(@even, '{x}', 'cost'), ' AS cost, ',
        '             ', replace(@even, '{x}', 'stock_value'), ' AS bought_cost, ',
        '             ', replace(@even, '{x}', 'sum(stock_value) OVER (PARTITION BY bill_id)'), ' AS bought_whole, ',
        '             max(if(if(bought, stock_value, cost) <> 0, line_id, NULL)) OVER (PARTITION BY bill_id) AS cost_taker, ',
        '             if(abs(abs(posted_cost) - abs(sum(if(bought, 0, cost)) OVER (PARTITION BY bill_id))) * ', scale,
        '                    <= 1.5 * sum(NOT bought AND cost <> 0) OVER (PARTITION BY bill_id), ',
        '                if(sum(if(bought, 0, cost)) OVER (PARTITION BY bill_id) < 0, -1, 1) * ',
        '                    ', replace(@even, '{x}', 'abs(posted_cost)'), ', NULL) AS posted_cost, ',
        '             coalesce(max(if(priced, line_id, NULL)) OVER (PARTITION BY bill_id), ',
        '                      max(line_id) OVER (PARTITION BY bill_id)) AS net_taker, ',
        '             coalesce(max(if(round(vat, ', digits, ') <> 0, line_id, NULL)) OVER (PARTITION BY bill_id), ',
        '                      max(if(priced, line_id, NULL)) OVER (PARTITION BY bill_id), ',
        '                      max(line_id) OVER (PARTITION BY bill_id)) AS vat_taker, ',
        '             booked_net * value / nullif(sum(value) OVER (PARTITION BY bill_id), 0) AS raw_net, ',
        '             coalesce(booked_vat * vat / nullif(sum(vat) OVER (PARTITION BY bill_id), 0), ',
        '                      booked_vat * value / nullif(sum(value) OVER (PARTITION BY bill_id), 0)) AS raw_vat ',
        '      FROM (SELECT bill_detail.Bill_Detail_ID AS line_id, bill_detail.bill_id AS bill_id, ',
        '                   (', replace(@even, '{x}', 'bill.total'), ' - bill.Bill_VAtVal) * bill.Cur_Equal AS booked_net, ',
        '                   bill.Bill_VAtVal * bill.Cur_Equal AS booked_vat, ',
        '                   if(', included, ', ',
        '                      ', net_price, ' - bill_detail.bd_vatval + coalesce(adjustment.net * ', net_price,
        '                          / nullif(sum(', net_price, ') OVER (PARTITION BY bill_detail.bill_id, bill_detail.bd_vatper), 0), 0), ',
        '                      bill_detail.costprice * (bill_detail.Amount + bill_detail.Mat_Gift) ',
        '                          / coalesce(nullif(units.Ut_Equal, 0), 1)) AS value, ',
        '                   bill_detail.bd_vatval + coalesce(adjustment.vat * ', net_price,
        '                       / nullif(sum(', net_price, ') OVER (PARTITION BY bill_detail.bill_id, bill_detail.bd_vatper), 0), 0) AS vat, ',
        '                   (bill_detail.Amount + bill_detail.Mat_Gift) / coalesce(nullif(units.Ut_Equal, 0), 1) ',
        '                       * if(bill_type.BType_iO = 1 AND bill_type.WorkasResturn <> ''Y'', bill_detail.costprice, ',
        '                            if(bill_detail.continuousinv_price <> 0, bill_detail.continuousinv_price, ',
        '                               bill_detail.costBuyprice)) * bill.Cur_Equal AS cost, ',
        '                   bill_detail.Price <> 0 AND bill_detail.Amount <> 0 AS priced, ',
        '                   bill_type.BType_iO = 1 AND bill_type.WorkasResturn <> ''Y'' AS bought, ',
        '                   bill.Cur_Equal AS rate, posted.posted_cost AS posted_cost, ',
        '                   if(bill_detail.Amount = 0 AND bill_detail.Mat_Gift <> 0, 0, ',
        '                      bill_detail.costprice * (bill_detail.Amount + bill_detail.Mat_Gift) ',
        '                          / coalesce(nullif(units.Ut_Equal, 0), 1)) AS stock_value ',
        '            FROM ', lines_table, ' bill_detail ',
        '                 JOIN ', bills_table, ' bill ON bill.bill_id = bill_detail.bill_id ',
        '                 JOIN bill_type ON bill_type.BType_ID = bill.Bill_Type_ID ',
        '                 LEFT JOIN (SELECT Ut_Id, max(Ut_Equal) AS Ut_Equal FROM units GROUP BY Ut_Id) units ',
        '                   ON units.Ut_Id = bill_detail.Unit_ID ',
        '                 LEFT JOIN step_rate_adjustments adjustment ',
        '                   ON adjustment.bill_id = bill_detail.bill_id AND adjustment.rate = bill_detail.bd_vatper ',
        '                 LEFT JOIN (SELECT bill.bill_id AS bill_id, sum(moves.MM_Val * moves.Cur_Equal) AS posted_cost ',
        '                            FROM ', bills_table, ' bill ',
        '                                 JOIN bill_type ON bill_type.BType_ID = bill.Bill_Type_ID ',
        '                                 JOIN acc_moneymoves moves ON moves.MM_Bn_Id = bill.Bill_Bonds_ID ',
        '                            WHERE bill.Bill_Bonds_ID <> 0 AND bill_type.BType_CostAcc <> 0 ',
        '                                  AND moves.MM_Acc_Id = bill_type.BType_CostAcc ',
        '                                  AND moves.MM_RAcc_Id = bill_type.BType_StroageAcc AND moves.MM_BD_ID = -2 ',
        '                            GROUP BY bill.bill_id) posted ON posted.bill_id = bill_detail.bill_id ',
        '            WHERE bill_detail.Process_Id = 0 AND bill_detail.Process_Material_ID <> 0) line) unrounded) shared');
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
    DROP TEMPORARY TABLE step_rate_adjustments;
END$$
DELIMITER ;
CALL step_add_line_shares('bill', 'bill_detail');
CALL step_add_line_shares('pos_bill', 'pos_bill_detail');
DROP PROCEDURE step_add_line_shares;
