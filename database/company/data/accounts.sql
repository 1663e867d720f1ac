-- The basic currency, which company creation renames, and a small chart of accounts for a trading company.

INSERT INTO currency
SET Cur_id = 1, Cur_Code = 'ل.س', Cur_Name = 'ليرة سورية', Cur_Tafkit_Index = 'Syria', Cur_Equal = 1, IsBasic = 'Y',
    CurrInsingle = 'ليرة', CurrInPlural = 'ليرات', FracInsingle = 'قرش', FracInPlural = 'قروش', FracsInUnit = 100,
    eCurrInsingle = 'Pound', eFracInsingle = 'Piastre', cur_origin = 'سورية', cur_eorigin = 'Syrian', cur_uuid = uuid();

-- Type 1 marks the four final accounts, each of which closes into the one before it.
INSERT INTO acc_account (Acc_Id, acc_code, Acc_FatherAcc, Acc_FinalAcc, Acc_Type, Acc_ename, acc_name) VALUES
    (1,  '00',  NULL, 0, 1, 'Balance sheet',          'الميزانية'),
    (2,  '01',  1,    1, 1, 'Profit and loss',        'الأرباح والخسائر'),
    (3,  '02',  2,    2, 1, 'Trading',                'المتاجرة'),
    (4,  '03',  3,    3, 1, 'Operating',              'التشغيل'),
    (10, '1',   NULL, 1, 0, 'Assets',                 'الموجودات'),
    (11, '11',  10,   1, 0, 'Fixed assets',           'الموجودات الثابتة'),
    (12, '12',  10,   1, 0, 'Current assets',         'الموجودات المتداولة'),
    (13, '121', 12,   1, 0, 'Clients',                'الزبائن'),
    (14, '122', 12,   1, 0, 'Other debtors',          'مدينون مختلفون'),
    (15, '13',  10,   1, 0, 'Cash and banks',         'الأموال الجاهزة'),
    (16, '131', 15,   1, 0, 'Cash',                   'الصندوق'),
    (17, '132', 15,   1, 0, 'Bank',                   'المصرف'),
    (18, '123', 12,   1, 0, 'Stock',                  'المخزون'),
    (19, '124', 12,   1, 0, 'Notes receivable',       'أوراق القبض'),
    (20, '125', 12,   1, 0, 'VAT on purchases',       'ضريبة القيمة المضافة على المشتريات'),
    (21, '126', 12,   1, 0, 'Delegates',              'المندوبون'),
    (22, '127', 12,   1, 0, 'Employees',              'الموظفون'),
    (30, '2',   NULL, 1, 0, 'Liabilities and equity', 'المطاليب'),
    (31, '21',  30,   1, 0, 'Equity',                 'حقوق الملكية'),
    (32, '211', 31,   1, 0, 'Capital',                'رأس المال'),
    (33, '212', 31,   1, 0, 'Retained profit',        'الأرباح المدورة'),
    (34, '22',  30,   1, 0, 'Current liabilities',    'المطاليب المتداولة'),
    (35, '221', 34,   1, 0, 'Suppliers',              'الموردون'),
    (36, '222', 34,   1, 0, 'Notes payable',          'أوراق الدفع'),
    (37, '223', 34,   1, 0, 'VAT on sales',           'ضريبة القيمة المضافة على المبيعات'),
    (38, '224', 34,   1, 0, 'Other creditors',        'دائنون مختلفون'),
    (40, '3',   NULL, 3, 0, 'Net purchases',          'صافي المشتريات'),
    (41, '31',  40,   3, 0, 'Purchases',              'المشتريات'),
    (42, '32',  40,   3, 0, 'Purchase returns',       'مردودات المشتريات'),
    (43, '33',  40,   3, 0, 'Purchase expenses',      'مصاريف المشتريات'),
    (44, '34',  40,   3, 0, 'Discount received',      'الحسم المكتسب'),
    (50, '4',   NULL, 3, 0, 'Net sales',              'صافي المبيعات'),
    (51, '41',  50,   3, 0, 'Sales',                  'المبيعات'),
    (52, '42',  50,   3, 0, 'Sales returns',          'مردودات المبيعات'),
    (53, '43',  50,   3, 0, 'Discount allowed',       'الحسم الممنوح'),
    (54, '44',  50,   3, 0, 'Sales additions',        'إضافات المبيعات'),
    (55, '45',  50,   3, 0, 'Gifts',                  'الهدايا'),
    (60, '5',   NULL, 2, 0, 'Expenses',               'المصاريف'),
    (61, '51',  60,   2, 0, 'Salaries and wages',     'الرواتب والأجور'),
    (62, '52',  60,   2, 0, 'Rent',                   'الإيجارات'),
    (63, '53',  60,   2, 0, 'General expenses',       'مصاريف عامة'),
    (64, '54',  60,   2, 0, 'Sales commissions',      'عمولات المندوبين'),
    (65, '55',  60,   2, 0, 'Bank charges',           'عمولات مصرفية'),
    (66, '56',  60,   2, 0, 'Currency differences',   'فروقات العملة'),
    (67, '57',  60,   2, 0, 'Rounding differences',   'فروقات التقريب'),
    (70, '6',   NULL, 2, 0, 'Revenues',               'الإيرادات'),
    (71, '61',  70,   2, 0, 'Other revenues',         'إيرادات مختلفة'),
    (80, '7',   NULL, 3, 0, 'Goods',                  'البضاعة'),
    (81, '71',  80,   3, 0, 'Opening goods',          'بضاعة أول المدة'),
    (82, '72',  80,   3, 0, 'Closing goods',          'بضاعة آخر المدة'),
    (83, '73',  80,   3, 0, 'Cost of sales',          'تكلفة المبيعات');

UPDATE acc_account
JOIN (WITH RECURSIVE paths (id, path) AS (
          SELECT Acc_Id, CAST(Acc_Id AS CHAR(512)) FROM acc_account WHERE Acc_FatherAcc IS NULL
          UNION ALL
          SELECT Acc_Id, CONCAT(path, '.', Acc_Id) FROM acc_account JOIN paths ON Acc_FatherAcc = id)
      SELECT id, path FROM paths) tree ON tree.id = Acc_Id
LEFT JOIN (SELECT Acc_FatherAcc AS father, COUNT(*) AS sons FROM acc_account GROUP BY Acc_FatherAcc) family
       ON family.father = Acc_Id
SET acc_domain = path, Acc_Sons = IFNULL(sons, 0), acc_curlist = '1', Acc_UId = 1, Acc_CTime = NOW(), acc_uuid = uuid();
