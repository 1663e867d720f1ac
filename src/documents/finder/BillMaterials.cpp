#include "documents/finder/BillMaterials.h"

#include "catalogue/stock/StorFunctions.h"
#include "core/sql/Fields.h"
#include "documents/Bill.h"
#include "session/BC_Usersession.h"
#include "session/options/Options.h"

namespace {

constexpr auto UnitFields = std::tuple{
    Field{"Ut_Id", &TBillMatUnit::Ut_Id},
    Field{"Ut_Name", &TBillMatUnit::Ut_Name},
    Field{"Ut_Count", &TBillMatUnit::Ut_Count},
    Field{"Ut_Barcode", &TBillMatUnit::Ut_Barcode},
    Field{"Ut_Equal", &TBillMatUnit::Ut_Equal},
    Field{"Ut_Sell_Price", &TBillMatUnit::Ut_Sell_Price},
    Field{"Ut_BuyPrice", &TBillMatUnit::Ut_BuyPrice},
    Field{"Ut_HG_Price", &TBillMatUnit::Ut_HG_Price},
    Field{"Ut_G_Price", &TBillMatUnit::Ut_G_Price},
    Field{"Ut_Dis_Price", &TBillMatUnit::Ut_Dis_Price},
    Field{"Ut_Exp_Price", &TBillMatUnit::Ut_Exp_Price},
};

}  // namespace

TBillMatList::TBillMatList(Tu_session& session) : MatCustomField(session), FSession(session)
{
    MatCustomField.GetCustomFieldForCard(CustomCard::Material);
}

void TBillMatList::Delete(const TBillMat& item)
{
    std::erase_if(FList, [&](const auto& held) { return held.get() == &item; });
}

PricedUnitSql::PricedUnitSql(const TBC_bill& bill, const QString& scanned)
{
    const TBc_StorFunctions& stock = *bill.Session().StorFunctions;
    const auto barcode = [&](const Sql& column) {
        const Sql first = stock.GetBarcodeField(column);
        if (!bill.Options().PosEnableMultiItemBarcode || scanned.isEmpty())
            return first;
        return Sql("if({}, {}, {})", stock.GetMatBarocdeCondition(scanned, false, column), scanned, first);
    };
    Join = stock.AddBranchPriceJoin(bill.bill_brid());
    Columns = Sql("units.Ut_Id, {} as Ut_Barcode, {} as Material_BarCode, {}", barcode("units.ut_barcode"),
                  barcode("material.Material_BarCode"),
                  stock.AddStandardPricessToSql({.Currency = {bill.cur_id(), bill.Cur_Equal()},
                                                 .ACheckPricePrivilage = bill.CheckPermissions,
                                                 .SetBranchPrice = !Join.IsEmpty()}));
}

TBillMatUnit PricedUnitSql::Read(const Row& row)
{
    TBillMatUnit unit;
    LoadFields(unit, row, UnitFields);
    if (unit.Ut_Barcode.trimmed().isEmpty())
        unit.Ut_Barcode = row["Material_BarCode"].AsString();
    return unit;
}

TBillMatUnitList::TBillMatUnitList(const TBC_bill& bill, const TDC_CustomBillDetails& line)
{
    if (!bill.Permission_AllowChangeUnit())
        return;
    const PricedUnitSql unit(bill);
    for (const Row& row : bill.Connection().Query(Sql(R"(select Ut_Name, Ut_Count, Ut_Equal, {}
                                                         from units
                                                         join material on material.Material_ID = units.Ut_Mat_ID
                                                         join currency on currency.Cur_id = material.Cur_Id
                                                         {}
                                                         where units.Ut_Mat_ID = {}
                                                         order by UT_order, units.Ut_Id)",
                                                      unit.Columns, unit.Join, line.Material_ID)))
        append(PricedUnitSql::Read(row));
}

const TBillMatUnit* TBillMatUnitList::GetUnit(int unitId) const
{
    const auto found = std::ranges::find(*this, unitId, &TBillMatUnit::Ut_Id);
    return found == end() ? nullptr : &*found;
}
