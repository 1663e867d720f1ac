// Stores, classes, materials and the types of bill that move them.
#include "support/company/TestCompany.h"

int TestCompany::AddStore(const NodeSpec& store)
{
    Change("storage", "Storage_ID", store.Father, "storage_Sons = storage_Sons + 1");
    return AddRow(
        "storage", "Storage_ID",
        Sql("Storage_Name = {}, storage_code = {}, Storage_father_ID = {}, per_level = {}, Final_Acc = {}, U_ID = 1",
            NameOr(store.Name, "Store"), NextCode(), store.Father, store.Level, Template::Trading),
        store.Set);
}

int TestCompany::AddClass(const NodeSpec& materialClass)
{
    Change("material_class", "Material_Class_ID", materialClass.Father, "Class_Sons = Class_Sons + 1");
    return AddRow("material_class", "Material_Class_ID",
                  Sql(R"(Material_Class_Name = {}, Material_Class_Code = {}, material_class_uuid = uuid(),
                         Material_Class_Father = {}, per_level = {}, Material_Class_SellT = 'Y', U_ID = 1)",
                      NameOr(materialClass.Name, "Class"), NextCode(), materialClass.Father, materialClass.Level),
                  materialClass.Set);
}

TestMaterial TestCompany::AddMaterial(const MaterialSpec& material)
{
    const bool hasVat = material.VatPercent != 0;
    const int id =
        AddRow("material", "Material_id",
               Sql(R"(Material_aname = {}, Material_code = {}, material_uuid = uuid(), Material_Class_ID = {},
                                 Cur_Id = {}, per_level = {}, mat_vatper = {}, mat_usevat = {}, mat_usevatper = {})",
                   NameOr(material.Name, "Material"), NextCode(), material.Class, material.Currency, material.Level,
                   material.VatPercent, hasVat, hasVat),
               material.Set);

    IdList units;
    for (const UnitSpec& unit : QList<UnitSpec>{{.Name = "Piece", .Barcode = material.Barcode}} + material.Units) {
        const auto price = [&](Extended own, Extended base) { return own != 0 ? own : base * unit.Factor; };
        units << Insert("units", Sql(R"(Ut_Mat_ID = {}, Ut_Name = {}, ut_uuid = uuid(), Ut_Equal = {}, UT_Order = {},
                                        Ut_Def = {}, Ut_Sell_Price = {}, Ut_BuyPrice = {}, ut_Barcode = {})",
                                     id, unit.Name, unit.Factor, units.size() + 1, int(units.isEmpty()),
                                     price(unit.SellPrice, material.SellPrice), price(unit.BuyPrice, material.BuyPrice),
                                     unit.Barcode));
    }
    Db.Execute(Sql("update units set UT_count = {} where Ut_Mat_ID = {}", units.size(), id));
    Insert("material_class_relations", Sql("material_id = {}, class_id = {}", id, material.Class));
    return {id, units};
}

int TestCompany::AddBillType(const BillTypeSpec& type)
{
    const QString name = NameOr(type.Name, "Bill type");
    const int id = Db.RunSelect("select max(BType_ID) + 1 from bill_type", 1);
    Db.Execute(Sql(R"(create temporary table copied_type as select * from bill_type where BType_ID = {};
                      update copied_type
                      set BType_ID = {}, BType_order = {}, BType_Name = {}, BType_EName = '', MenuName = {},
                          MenuEName = '', btype_uuid = uuid(), per_level = {};
                      insert into bill_type select * from copied_type;
                      drop temporary table copied_type)",
                   type.Like, id, id, name, name, type.Level));
    Change("bill_type", "BType_ID", id, type.Set);
    return id;
}

Extended TestCompany::Stock(int materialId, int storeId)
{
    return Db.RunSelect(Sql("select sum(mat_amount) from mat_balancing where mat_id = {} and {} in (0, storage_id)",
                            materialId, storeId),
                        0.0L);
}
