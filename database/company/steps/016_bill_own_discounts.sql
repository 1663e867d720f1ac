-- A bill's header keeps its own discount in the bill's currency (`bill_disc`), as a point of sale's header has kept
-- it, and a table bill's row counts it in the percent off its lines (`discount_val`) beside the lines' own. The save
-- writes them so; the ordinary bills stored before kept nothing there, and get here what their other postings hold on
-- the discount's side, as the bill is opened again: the voucher's postings, else the side table's, where a posting with
-- a counter account stands on both sides. A table bill's percent takes that discount over what its lines come to at
-- their prices, at the cent as the bill rounds it, a half to the even cent. A bill that keeps a discount already keeps
-- it, so that the step can run twice.
DROP PROCEDURE IF EXISTS step_fill_bill_own_discounts;
DELIMITER $$
CREATE PROCEDURE step_fill_bill_own_discounts()
BEGIN
    DECLARE digits INT DEFAULT 2;
    DECLARE scale VARCHAR(40);
    -- The company's price decimals, as the program rounds prices.
    SET digits = (SELECT if(coalesce((SELECT OP_Value FROM a_options WHERE OP_Var = 'roundafet_comma'), '1') = '1',
                            coalesce((SELECT cast(OP_Value AS SIGNED) FROM a_options WHERE OP_Var = 'comma_price'), 2),
                            3));
    SET scale = concat('1', repeat('0', digits));
    SET @even = concat('(round({x}, ', digits, ') - if(abs({x}) * ', scale, ' - floor(abs({x}) * ', scale, ') = 0.5 ',
                       'AND mod(floor(abs({x}) * ', scale, '), 2) = 0, sign({x}) / ', scale, ', 0))');

    DROP TEMPORARY TABLE IF EXISTS step_bill_own_discounts;
    CREATE TEMPORARY TABLE step_bill_own_discounts (
        bill_id  INT NOT NULL,
        discount DECIMAL(28,10) NOT NULL,
        prices   DECIMAL(38,16) NULL,
        PRIMARY KEY (bill_id)
    ) ENGINE = InnoDB;
    INSERT INTO step_bill_own_discounts (bill_id, discount, prices)
    SELECT bill_id, if(direction = 1, credit, debit), prices
    FROM (SELECT bill.Bill_ID AS bill_id, bill_type.BType_iO AS direction, priced.prices AS prices,
                 if(coalesce(voucher.postings, 0) > 0, voucher.debit, coalesce(side.debit, 0)) AS debit,
                 if(coalesce(voucher.postings, 0) > 0, voucher.credit, coalesce(side.credit, 0)) AS credit
          FROM bill
               JOIN bill_type ON bill_type.BType_ID = bill.Bill_Type_ID
               LEFT JOIN (SELECT moves.bill_id AS bill_id, count(*) AS postings,
                                 sum(greatest(moves.value, 0)) AS debit, sum(greatest(-moves.value, 0)) AS credit
                          FROM (SELECT bill.Bill_ID AS bill_id,
                                       if(moves.Cur_Id = 0 OR (moves.Cur_Id = bill.Cur_Id AND moves.Cur_Equal = bill.Cur_Equal),
                                          moves.MM_Val, moves.MM_Val * moves.Cur_Equal / nullif(bill.Cur_Equal, 0)) AS value
                                FROM bill JOIN acc_moneymoves moves ON moves.MM_Bn_Id = bill.Bill_Bonds_ID
                                WHERE bill.bill_disc = 0 AND bill.Bill_Bonds_ID <> 0
                                      AND moves.MM_BD_ID IN (-1, -50) AND moves.MM_Acc_Id > 0) moves
                          GROUP BY moves.bill_id) voucher ON voucher.bill_id = bill.Bill_ID
               LEFT JOIN (SELECT posted.bill_id AS bill_id,
                                 sum(greatest(posted.value, 0) + if(posted.against <> 0, greatest(-posted.value, 0), 0)) AS debit,
                                 sum(greatest(-posted.value, 0) + if(posted.against <> 0, greatest(posted.value, 0), 0)) AS credit
                          FROM (SELECT bill.Bill_ID AS bill_id, side.bamm_racc_id AS against,
                                       if(side.bamm_cur_id = 0 OR (side.bamm_cur_id = bill.Cur_Id AND side.bamm_cur_Equal = bill.Cur_Equal),
                                          side.bamm_val, side.bamm_val * side.bamm_cur_Equal / nullif(bill.Cur_Equal, 0)) AS value
                                FROM bill JOIN bill_addmmdetails side ON side.bamm_bill_id = bill.Bill_ID
                                WHERE bill.bill_disc = 0 AND side.bamm_origin <> -5 AND side.bamm_acc_id > 0) posted
                          GROUP BY posted.bill_id) side ON side.bill_id = bill.Bill_ID
               LEFT JOIN (SELECT bill_detail.Bill_ID AS bill_id,
                                 sum(bill_detail.Price * bill_detail.Amount / coalesce(nullif(units.Ut_Equal, 0), 1)) AS prices
                          FROM bill
                               JOIN add_tb ON add_tb.Bill_id = bill.Bill_ID
                               JOIN bill_detail ON bill_detail.Bill_ID = bill.Bill_ID
                               LEFT JOIN (SELECT Ut_Id, max(Ut_Equal) AS Ut_Equal FROM units GROUP BY Ut_Id) units
                                 ON units.Ut_Id = bill_detail.Unit_ID
                          WHERE bill.bill_disc = 0 AND bill_detail.Process_Id = 0 AND bill_detail.Process_Material_ID <> 0
                          GROUP BY bill_detail.Bill_ID) priced ON priced.bill_id = bill.Bill_ID
          WHERE bill.bill_disc = 0) sides
    WHERE if(direction = 1, credit, debit) <> 0;

    -- One statement, so that a step begun again finds each bill either as it was or with both.
    SET @statement = concat(
        'UPDATE bill ',
        '       JOIN step_bill_own_discounts discounts ON discounts.bill_id = bill.Bill_ID ',
        '       LEFT JOIN add_tb ON add_tb.Bill_id = bill.Bill_ID ',
        'SET add_tb.discount_val = add_tb.discount_val + discounts.discount * 100 / ',
        '                          coalesce(nullif(', replace(@even, '{x}', 'discounts.prices'), ', 0), 1), ',
        '    bill.bill_disc = discounts.discount ',
        'WHERE bill.bill_disc = 0');
    PREPARE step FROM @statement;
    EXECUTE step;
    DEALLOCATE PREPARE step;
    DROP TEMPORARY TABLE step_bill_own_discounts;
END$$
DELIMITER ;
CALL step_fill_bill_own_discounts();
DROP PROCEDURE step_fill_bill_own_discounts;
