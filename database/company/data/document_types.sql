-- The usual types of bill, voucher and paper note, on the accounts of accounts.sql.

-- Pr_Type is the price that a new line takes: 0 buying, 1 selling.
INSERT INTO bill_type (BType_ID, BType_iO, WorkasResturn, BType_Has_Bond, BType_Madeen_Acc, BType_Daen_Acc,
                       Bill_DisAcc_Acc, Bill_AddAcc_Acc, BType_vat_Acc, Pr_Type, effect_avg, effectlastpr,
                       BType_EName, BType_Name) VALUES
    (1, -1, 'N', 1, 16, 51, 53, 54, 37, 1, 'N', 'Y', 'Sales',           'مبيعات'),
    (2,  1, 'N', 1, 41, 16, 44, 43, 20, 0, 'Y', 'Y', 'Purchases',       'مشتريات'),
    (3,  1, 'Y', 1, 52, 16, 53, 54, 37, 1, 'N', 'N', 'Sales return',    'مردود مبيعات'),
    (4, -1, 'Y', 1, 16, 42, 44, 43, 20, 0, 'Y', 'N', 'Purchase return', 'مردود مشتريات'),
    (5,  1, 'N', 0,  0,  0,  0,  0,  0, 0, 'Y', 'Y', 'Opening stock',   'بضاعة أول المدة'),
    (6,  1, 'N', 0,  0,  0,  0,  0,  0, 0, 'Y', 'N', 'Stock in',        'إدخال مستودع'),
    (7, -1, 'N', 0,  0,  0,  0,  0,  0, 0, 'N', 'N', 'Stock out',       'إخراج مستودع'),
    (8,  0, 'N', 0,  0,  0,  0,  0,  0, 0, 'N', 'N', 'Stock transfer',  'مناقلة');
UPDATE bill_type
SET MenuName = BType_Name, MenuEName = BType_EName, BType_order = BType_ID, BType_Def_Store = 1, bt_defcurid = 1,
    BType_startbillid = 1, BType_FCol = '16777215', BType_SCol = '16777215', BType_UID = 1,
    BType_Create_Date = CURDATE(), btype_uuid = uuid();
UPDATE bill_type SET BType_CostAcc = 83, BType_StroageAcc = 18, BType_delperacc = 64 WHERE BType_Has_Bond = 1;
UPDATE bill_type SET BType_WorkAsBeginBalance = 'Y' WHERE BType_ID = 5;

-- A key of 0 would be taken for "the next free one", so the journal entry gets its key afterwards.
INSERT INTO bond_type (bn_typeid, Bntype_io, bn_defacc, WorkAsclientpayment, WorkAsDailyBn, WorkAsGeneralBn,
                       Bntype_WorkAsBeginningBn, bn_Ename, bn_name) VALUES
    (-1, 0,  0, 'N', 'N', 'Y', 'N', 'Journal entry', 'سند قيد'),
    ( 1, 1, 16, 'Y', 'N', 'N', 'N', 'Receipt',       'سند قبض'),
    ( 2, 2, 16, 'Y', 'N', 'N', 'N', 'Payment',       'سند دفع'),
    ( 3, 0, 16, 'N', 'Y', 'N', 'N', 'Daily voucher', 'سند يومية'),
    ( 4, 0,  0, 'N', 'N', 'Y', 'Y', 'Opening entry', 'قيد افتتاحي');
UPDATE bond_type SET bn_typeid = 0 WHERE bn_typeid = -1;
UPDATE bond_type
SET MenuName = bn_name, MenuEName = bn_Ename, bondType_order = bn_typeid, bn_defcurid = 1, bn_makebn4col = 'Y',
    bn_color1 = '16777215', bn_color2 = '16777215', bntype_uuid = uuid();

INSERT INTO paper_notetype (pnt_id, pnt_ename, pnt_name) VALUES
    (1, 'Cheque',          'شيك'),
    (2, 'Promissory note', 'كمبيالة');
UPDATE paper_notetype
SET pnt_menu = pnt_name, pnt_emenu = pnt_ename, pnt_recacc = 19, pnt_payacc = 36, pnt_comacc = 65, pnt_acomacc = 16,
    pnt_Optypes = '"1"', paper_notetype_uuid = uuid();

INSERT INTO paper_operationtype
SET Pnop_id = 1, Pnop_name = 'تحصيل', Pnop_ename = 'Collection', Pnop_direction = -1, Pnop_divisible = 'Y',
    Pnop_AvilabelAfterPnops = '"0","1"', Pnop_SAccType = 1, Pnop_SAccId = 16, Pnop_uuid = uuid();

INSERT INTO paytype SET pt_id = 1, pt_type = 0, pt_name = 'نقدي', pt_accid = 16;
