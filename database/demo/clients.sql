-- The demo distributor's 40 clients, in eight districts of Riyadh, and its supplier.

UPDATE cust_group SET Group_Name = 'بقالات' WHERE ID = 1;
INSERT INTO cust_group (ID, Group_Code, Group_Name) VALUES (2, '2', 'أسواق'), (3, '3', 'مطاعم ومقاه'), (4, '4', 'موردون');

CREATE TEMPORARY TABLE demo_kind (k INT, client_group INT, latin VARCHAR(30), arabic VARCHAR(30));
INSERT INTO demo_kind VALUES
    (0, 1, 'Grocery', 'بقالة'), (1, 2, 'Market', 'أسواق'), (2, 3, 'Restaurant', 'مطعم'), (3, 1, 'Stores', 'تموينات'),
    (4, 3, 'Cafe', 'مقهى');

CREATE TEMPORARY TABLE demo_district (d INT, arabic VARCHAR(30), street VARCHAR(40), lat DECIMAL(9, 6), lng DECIMAL(9, 6));
INSERT INTO demo_district VALUES
    (0, 'العليا', 'شارع العليا', 24.6950, 46.6850),          (1, 'السليمانية', 'شارع التحلية', 24.7060, 46.7010),
    (2, 'الملز', 'طريق صلاح الدين', 24.6660, 46.7310),       (3, 'المربع', 'شارع الوشم', 24.6590, 46.7060),
    (4, 'الورود', 'طريق العروبة', 24.7240, 46.6760),         (5, 'المروج', 'طريق الإمام سعود', 24.7550, 46.6610),
    (6, 'الربوة', 'شارع الأربعين', 24.6930, 46.7560),        (7, 'المحمدية', 'شارع التخصصي', 24.7320, 46.6490);

-- Numbered in the order listed, whatever step the server gives AUTO_INCREMENT.
CREATE TEMPORARY TABLE demo_name (listed INT PRIMARY KEY AUTO_INCREMENT, latin VARCHAR(30), arabic VARCHAR(30));
INSERT INTO demo_name (latin, arabic) VALUES
    ('Al Noor', 'النور'), ('Al Baraka', 'البركة'), ('Al Yasmin', 'الياسمين'), ('Al Amal', 'الأمل'), ('Al Waha', 'الواحة'),
    ('Al Salam', 'السلام'), ('Al Khair', 'الخير'), ('Al Diwan', 'الديوان'), ('Al Wafa', 'الوفاء'), ('Al Rukn', 'الركن'),
    ('Al Huda', 'الهدى'), ('Al Madina', 'المدينة'), ('Al Sultan', 'السلطان'), ('Al Fajr', 'الفجر'), ('Al Qamar', 'القمر'),
    ('Al Rayan', 'الريان'), ('Al Nakheel', 'النخيل'), ('Al Bahr', 'البحر'), ('Al Safa', 'الصفا'), ('Al Dalla', 'الدلة'),
    ('Al Jood', 'الجود'), ('Al Qimma', 'القمة'), ('Al Bustan', 'البستان'), ('Al Ufuq', 'الأفق'), ('Al Sahab', 'السحاب'),
    ('Al Rawabi', 'الروابي'), ('Al Usra', 'الأسرة'), ('Al Tannour', 'التنور'), ('Al Zahra', 'الزهراء'), ('Al Majlis', 'المجلس'),
    ('Al Shorouq', 'الشروق'), ('Al Manar', 'المنار'), ('Al Mawqid', 'الموقد'), ('Al Ward', 'الورد'), ('Al Sabah', 'الصباح'),
    ('Al Ikhlas', 'الإخلاص'), ('Al Wadi', 'الوادي'), ('Al Qarya', 'القرية'), ('Al Sanabel', 'السنابل'), ('Al Shurfa', 'الشرفة');

INSERT INTO client (Client_ID, Client_Name, Client_EName, ID_GROUP, Client_country, Client_city, Client_region,
                    Client_street, Client_Address, Client_Mobile, ClientBarcode, Client_Latitude, Client_Longitude)
SELECT c.n, concat(k.arabic, ' ', c.arabic), concat(c.latin, ' ', k.latin), k.client_group, 'السعودية', 'الرياض',
       d.arabic, d.street, concat('مبنى ', 10 + c.n), concat('05000001', lpad(c.n, 2, '0')), 9000 + c.n,
       d.lat + (c.n * 7 % 11 - 5) * 0.0011, d.lng + (c.n * 5 % 13 - 6) * 0.0010
FROM (SELECT row_number() OVER (ORDER BY listed) AS n, latin, arabic FROM demo_name) c
     JOIN demo_kind k ON k.k = (c.n - 1) % 5
     JOIN demo_district d ON d.d = (c.n - 1) DIV 5;
INSERT INTO client
SET Client_ID = 41, Client_Name = 'مصانع الحصاد للأغذية', Client_EName = 'Al Hasad Food Industries', ID_GROUP = 4,
    IsSuplier = 'Y';

DROP TEMPORARY TABLE demo_kind, demo_district, demo_name;

-- Client c has the account 100 + c, under the clients (13) or the suppliers (35).
UPDATE client
SET Client_Acc_ID = 100 + Client_ID, Cur_Id = 1, User_ID = 1, Create_Date = @today, client_uuid = uuid(),
    salesman_id = IsSuplier = 'N';
INSERT INTO acc_account (Acc_Id, acc_code, acc_name, Acc_ename, Acc_FatherAcc, Acc_FinalAcc, Acc_Type, acc_r_id, Cur_Id,
                         Acc_UId, Acc_CTime, acc_uuid)
SELECT c.Client_Acc_ID, concat(f.acc_code, lpad(c.Client_ID, 3, '0')), c.Client_Name, c.Client_EName, f.Acc_Id,
       f.Acc_FinalAcc, 2, c.Client_ID, 1, 1, @today, uuid()
FROM client c JOIN acc_account f ON f.Acc_Id = if(c.IsSuplier = 'Y', 35, 13);
INSERT INTO client_accs (Client_accId, Client_Id, Acc_Id, Client_acc_Type, IsSuplier, client_accs_uuid)
SELECT Client_ID, Client_ID, Client_Acc_ID, if(IsSuplier = 'Y', 'مورد', 'زبون'), IsSuplier, uuid() FROM client;

-- The banks that clients' cheques are drawn on, deposited to the company's bank account.
INSERT INTO banks (bank_id, bank_name, bank_ename, bank_accid) VALUES
    (1, 'البنك الأهلي', 'National Bank', 17), (2, 'بنك الرياض', 'Riyad Bank', 17), (3, 'البنك العربي', 'Arab Bank', 17);
