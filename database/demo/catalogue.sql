-- What the demo distributor sells: 50 products in three sizes each, by the piece and by the carton.

CREATE TEMPORARY TABLE demo_class (id INT, father INT, code VARCHAR(9), latin VARCHAR(60), arabic VARCHAR(60), colour INT);
INSERT INTO demo_class VALUES
    (2, 0, '2',  'Groceries',          'مواد تموينية',     0x7B8900),
    (3, 2, '21', 'Oils and ghee',      'زيوت وسمن',        0x25A8F9),
    (4, 2, '22', 'Rice and grains',    'أرز وحبوب',        0x636E8D),
    (5, 2, '23', 'Tinned food',        'معلبات',           0x3539E5),
    (6, 0, '3',  'Dairy',              'ألبان وأجبان',     0xE5881E),
    (7, 0, '4',  'Drinks',             'مشروبات',          0xC1AC00),
    (8, 7, '41', 'Tea and coffee',     'شاي وقهوة',        0x414C6D),
    (9, 7, '42', 'Juice and water',    'عصائر ومياه',      0x008CFB),
    (10, 0, '5', 'Sweets and snacks',  'حلويات ومسليات',   0xAA248E);

INSERT INTO material_class (Material_Class_ID, Material_Class_Father, Material_Class_Code, Material_Class_EName,
                            Material_Class_Name, Material_Class_color, Material_Class_SellT, U_ID, Class_Sons,
                            material_class_uuid)
SELECT id, father, code, latin, arabic, colour, 'Y', 1, CASE id WHEN 2 THEN 3 WHEN 7 THEN 2 ELSE 0 END, uuid()
FROM demo_class;
DELETE FROM material_class WHERE Material_Class_ID = 1;

-- The price is that of the smallest size. Products are numbered in the order listed: a server may step AUTO_INCREMENT
-- by more than one, as a cluster does by its number of nodes.
CREATE TEMPORARY TABLE demo_product (listed INT PRIMARY KEY AUTO_INCREMENT, class INT, measure CHAR(1), price DECIMAL(9, 2),
                                     latin VARCHAR(60), arabic VARCHAR(60));
INSERT INTO demo_product (class, measure, price, latin, arabic) VALUES
    (3, 'l', 12.50, 'Olive oil', 'زيت زيتون'),
    (3, 'l', 5.00, 'Sunflower oil', 'زيت دوار الشمس'),
    (3, 'l', 5.50, 'Corn oil', 'زيت ذرة'),
    (3, 'g', 11.00, 'Butter ghee', 'سمن بقري'),
    (3, 'g', 4.50, 'Vegetable ghee', 'سمن نباتي'),
    (3, 'g', 7.00, 'Tahini', 'طحينة'),
    (4, 'k', 8.00, 'Basmati rice', 'أرز بسمتي'),
    (4, 'k', 5.50, 'Egyptian rice', 'أرز مصري'),
    (4, 'k', 6.00, 'Red lentils', 'عدس أحمر'),
    (4, 'k', 7.00, 'Chickpeas', 'حمص حب'),
    (4, 'k', 5.00, 'Bulgur', 'برغل'),
    (4, 'k', 3.00, 'White flour', 'دقيق أبيض'),
    (4, 'k', 4.00, 'Sugar', 'سكر'),
    (4, 'g', 2.00, 'Pasta', 'معكرونة'),
    (5, 'g', 2.50, 'Tomato paste', 'معجون طماطم'),
    (5, 'g', 6.50, 'Tuna', 'تونة'),
    (5, 'g', 2.00, 'Fava beans', 'فول مدمس'),
    (5, 'g', 3.00, 'Sweet corn', 'ذرة حلوة'),
    (5, 'g', 5.00, 'Green olives', 'زيتون أخضر'),
    (5, 'g', 4.00, 'Pickles', 'مخلل'),
    (5, 'g', 5.50, 'Apricot jam', 'مربى مشمش'),
    (5, 'g', 6.00, 'Vine leaves', 'ورق عنب'),
    (6, 'l', 3.00, 'Long-life milk', 'حليب طويل الأجل'),
    (6, 'g', 9.50, 'Milk powder', 'حليب مجفف'),
    (6, 'g', 5.00, 'White cheese', 'جبنة بيضاء'),
    (6, 'g', 7.50, 'Cream cheese', 'جبنة قابلة للدهن'),
    (6, 'g', 4.50, 'Labneh', 'لبنة'),
    (6, 'g', 10.00, 'Butter', 'زبدة'),
    (6, 'g', 4.00, 'Cream', 'قشطة'),
    (8, 'g', 9.00, 'Black tea', 'شاي أسود'),
    (8, 'g', 10.50, 'Green tea', 'شاي أخضر'),
    (8, 'g', 16.00, 'Arabic coffee', 'قهوة عربية'),
    (8, 'g', 14.00, 'Turkish coffee', 'قهوة تركية'),
    (8, 'g', 28.00, 'Cardamom', 'هيل'),
    (8, 'g', 12.00, 'Cocoa', 'كاكاو'),
    (9, 'l', 3.50, 'Orange juice', 'عصير برتقال'),
    (9, 'l', 3.50, 'Apple juice', 'عصير تفاح'),
    (9, 'l', 4.00, 'Mango juice', 'عصير مانجو'),
    (9, 'l', 4.50, 'Pomegranate juice', 'عصير رمان'),
    (9, 'l', 1.00, 'Mineral water', 'مياه معدنية'),
    (9, 'l', 6.00, 'Rose water', 'ماء ورد'),
    (10, 'g', 8.00, 'Dates', 'تمر'),
    (10, 'g', 6.50, 'Halva', 'حلاوة طحينية'),
    (10, 'g', 18.00, 'Honey', 'عسل'),
    (10, 'g', 3.50, 'Tea biscuits', 'بسكويت شاي'),
    (10, 'g', 7.00, 'Date maamoul', 'معمول بالتمر'),
    (10, 'g', 11.00, 'Milk chocolate', 'شوكولاتة بالحليب'),
    (10, 'g', 17.00, 'Pistachios', 'فستق حلبي'),
    (10, 'g', 13.00, 'Mixed nuts', 'مكسرات مشكلة'),
    (10, 'g', 5.00, 'Potato crisps', 'رقائق بطاطس');

CREATE TEMPORARY TABLE demo_size (measure CHAR(1), size INT, times DECIMAL(4, 1), carton INT, latin VARCHAR(20),
                                  arabic VARCHAR(20));
INSERT INTO demo_size VALUES
    ('l', 1, 1, 24, '500 ml', '500 مل'), ('l', 2, 1.8, 12, '1 l', '1 لتر'),     ('l', 3, 3.4, 6, '2 l', '2 لتر'),
    ('g', 1, 1, 24, '250 g', '250 غ'),   ('g', 2, 1.8, 12, '500 g', '500 غ'),   ('g', 3, 3.4, 6, '1 kg', '1 كغ'),
    ('k', 1, 1, 12, '1 kg', '1 كغ'),     ('k', 2, 1.9, 6, '2 kg', '2 كغ'),      ('k', 3, 4.5, 4, '5 kg', '5 كغ');

CREATE TEMPORARY TABLE demo_material AS
SELECT (p.n - 1) * 3 + s.size AS id, p.class, s.carton, round(p.price * s.times * 4) / 4 AS price,
       concat(p.latin, ' ', s.latin) AS latin, concat(p.arabic, ' ', s.arabic) AS arabic
FROM (SELECT row_number() OVER (ORDER BY listed) AS n, class, measure, price, latin, arabic FROM demo_product) p
     JOIN demo_size s ON s.measure = p.measure;

INSERT INTO material (Material_id, Material_Class_ID, Material_code, Material_ename, Material_aname, Cur_Id, mat_usevat,
                      mat_usevatper, mat_vatper, material_uuid)
SELECT m.id, m.class, concat(c.code, lpad(row_number() OVER (PARTITION BY m.class ORDER BY m.id), 3, '0')), m.latin,
       m.arabic, 1, 'Y', 'Y', 15, uuid()
FROM demo_material m JOIN demo_class c ON c.id = m.class;
INSERT INTO material_class_relations (Material_id, class_id) SELECT id, class FROM demo_material;

-- Material m has the units 2m - 1 (piece) and 2m (carton). A unit's barcode is 628 and its id in ten digits. The
-- distributor sells by the piece and buys by the carton, so that sales list pieces, and purchases and returns cartons.
INSERT INTO units (Ut_Id, Ut_Mat_ID, Ut_Name, Ut_Equal, Ut_Def, UT_Order, ut_Barcode, Ut_Sell_Price, Ut_BuyPrice,
                   Ut_HG_Price, Ut_G_Price, Ut_Dis_Price, Ut_Exp_Price, ut_uuid)
SELECT id, material, name, factor, position, position, concat('628', lpad(id, 10, '0')), price,
       round(price * 0.76, 2), round(price * 0.96, 2), round(price * 0.92, 2), round(price * 0.88, 2),
       round(price * 0.9, 2), uuid()
FROM (SELECT (m.id - 1) * 2 + u.position AS id, m.id AS material, u.name, u.position,
             if(u.position = 1, 1, m.carton) AS factor, m.price * if(u.position = 1, 1, m.carton) AS price
      FROM demo_material m JOIN (SELECT 1 AS position, 'قطعة' AS name UNION ALL SELECT 2, 'كرتونة') u) priced;

DROP TEMPORARY TABLE demo_class, demo_product, demo_size, demo_material;

CALL acc_SaveOption('EnableVat', '1', 'a_options');
CALL acc_SaveOption('VatTaxPer', '15', 'a_options');
-- Amounts as a distributor writes them: 1,620.00.
CALL acc_SaveOption('thousand_comma', '1', 'branch_a_options');
CALL acc_SaveOption('showroundzero', '1', 'branch_a_options');
UPDATE bill_type SET btype_usevat = 'Y' WHERE BType_Has_Bond = 1;

CALL acc_insup_currency(1, 0, 'USD', 'دولار أمريكي', 3.75, 'N', 'USA', 'سنتات', 'سنت', 'دولارات', 'دولار', 'Cent',
                        'US Dollar', '', 'أمريكا', 'USA', 0, '', 100, @currency);

-- Offers: a free piece of Basmati rice 1 kg with every ten, 5 % off six of olive oil 1 l, and a discount on large bills.
UPDATE bill_type SET BType_AppliePOsDiscount = 'Y' WHERE BType_ID = 1;
INSERT INTO pos_offers (poffer_id, poffer_typeid, poffer_name, poffer_uuid) VALUES
    (1, 2, 'أرز بسمتي: قطعة مجانية مع كل عشر', uuid()),
    (2, 1, 'زيت زيتون: حسم 5% على ست قطع', uuid()),
    (3, 0, 'حسم الفواتير الكبيرة', uuid());
INSERT INTO pos_conditiondiscount (pcd_poffer_id, rec_type, mg_ID, mat_count, quan_discount, discountval, discountper,
                                   pcd_setgift, pcd_autosetgift, discount_unitid) VALUES
    (1, 0, 37, 10, 'Y', 1, 0, 'Y', 'Y', 37),
    (2, 0,  3,  6, 'N', 0, 5, 'N', 'N', 0);
INSERT INTO posdiscount (pdis_poffer_id, pdis_curid, pdis_FromVal, pdis_ToVal, pdis_per) VALUES
    (3, 1, 3000, 9999.99, 2),
    (3, 1, 10000, 1000000, 4);
