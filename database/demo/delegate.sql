-- The demo delegate, with a login, a device, a weekly route and targets. The caller sets @login, @password_digest,
-- @computer and @today.

INSERT INTO acc_account (Acc_Id, acc_code, acc_name, Acc_ename, Acc_FatherAcc, Acc_FinalAcc, Cur_Id, Acc_UId, Acc_CTime,
                         acc_uuid)
SELECT 100, concat(acc_code, '001'), 'سامي الحسن', 'Sami Al Hassan', Acc_Id, Acc_FinalAcc, 1, 1, @today, uuid()
FROM acc_account WHERE Acc_Id = 21;
CALL acc_checkacctree(1);

-- So that everything can be tried, this user holds every privilege.
INSERT INTO user_permissions
SET User_Permissions_ID = 2, Name = 'سامي الحسن', User_Name = @login, Password = @password_digest,
    Permision = repeat('1', 20001), per_level = 3;
INSERT INTO delegate
SET del_ID = 1, del_Name = 'سامي الحسن', del_EName = 'Sami Al Hassan', del_Acc_ID = 100, Del_UserId = 2, del_uuid = uuid();

INSERT INTO tbl_custom_payments (cp_id, cp_arname, cp_enname, acc_id, cash_acc_id, cp_type, bond_type_id) VALUES
    (1, 'مصاريف الطريق', 'Travel expenses', 63, 16, 1, 2);

INSERT INTO tbl_pockets
SET id = 1, pocket_id = @computer, pocket_name = 'جهاز سامي', bill_type_id = 1, return_type_id = 3, voucher_id = 1,
    transfer_id = 8, stor_id = 1, cash_acc_id = 16, client_groups = '1,2,3', active_schedule = 'Y', foreDelway = 'Y',
    bill_types = '1,3', bond_types = '1,2', papernote_types = '1', custpayments_types = '1', pocket_uuid = uuid();
INSERT INTO tbl_pocket_options (option_code, option_value) VALUES
    (41, 'المحل مغلق,المسؤول غير موجود,لديه مخزون كاف,السعر غير مناسب,عليه رصيد متأخر'),
    (44, 'ترتيب الرفوف,جرد مخزون الزبون,عرض أصناف جديدة,تسليم مواد دعائية,استلام شكوى');

-- Each district has two days of the week, and every day has at least two districts.
INSERT INTO tbl_delways
SET id = 1, dev_id = 1, user_id = 2, delway_name = 'الجولة الأسبوعية', mdate = @today - INTERVAL 1 YEAR,
    repeatationmode = 2, repcount = 1;
INSERT INTO tbl_delwaysdet (delways_id, delwaysdet_orgin, delwaysdet_orginid, repdayesids)
SELECT 1, 0, Client_ID, concat((Client_ID - 1) DIV 5 % 7 + 1, ',', ((Client_ID - 1) DIV 5 + 6) % 7 + 1)
FROM client WHERE IsSuplier = 'N' ORDER BY Client_ID;

-- Monthly targets by value: the delegate's for the four main classes, and one over all materials for each client.
INSERT INTO del_target
SET ID = 1, del_target_name = 'الهدف الشهري', del_id = 1, IS_Del = 'Y', del_target_count = 1, del_target_datetype = 1;
INSERT INTO del_target_detail (del_target_id, mat_type, mat_id, target_type, minimum_target, maximum_target,
                               commision_perc, acc_id) VALUES
    (1, 2,  2, 2, 20000, 200000, 1.5, 64),
    (1, 2,  6, 2,  8000,  80000, 2,   64),
    (1, 2,  7, 2, 12000, 120000, 2,   64),
    (1, 2, 10, 2, 15000, 150000, 2.5, 64);
INSERT INTO client_target (ID, Client_target_name, Client_id, IS_Client, client_target_count, client_target_datetype)
SELECT Client_ID, 'الهدف الشهري', Client_ID, 'Y', 1, 1 FROM client WHERE IsSuplier = 'N';
INSERT INTO client_target_detail (client_target_id, mat_type, target_type, minimum_target, maximum_target,
                                  discount_perc, acc_id)
SELECT ID, 4, 2, 2000, 50000, 1, 53 FROM client_target;
