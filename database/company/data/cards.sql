-- The first card of each kind that others hang on.

-- No digest equals "!": nobody can log in until company creation has set the password.
INSERT INTO user_permissions
SET User_Permissions_ID = 1, Name = 'admin', User_Name = 'admin', Password = '!', Super_User = 'Y';

-- A key of 0 would be taken for "the next free one", so the main branch gets its key afterwards.
INSERT INTO comp_branchs SET br_id = -1, br_name = 'الفرع الرئيسي', br_latinname = 'Main branch', br_uuid = uuid();
UPDATE comp_branchs SET br_id = 0;

INSERT INTO storage
SET Storage_ID = 1, storage_code = '1', Storage_Name = 'المستودع الرئيسي', Storage_EName = 'Main store', Final_Acc = 3,
    U_ID = 1;

INSERT INTO material_class
SET Material_Class_ID = 1, Material_Class_Code = '1', Material_Class_Name = 'مواد عامة',
    Material_Class_EName = 'General materials', Material_Class_SellT = 'Y', U_ID = 1, material_class_uuid = uuid();

INSERT INTO cust_group SET ID = 1, Group_Code = '1', Group_Name = 'عام';
