#include "session/writers/UnitWriters.h"

#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/writers/CardRow.h"
#include "session/writers/RowWriter.h"

namespace {

constexpr auto PriceFields = std::tuple{
    Field{"Ut_Sell_Price", &UnitPrices::Ut_Sell_Price}, Field{"Ut_BuyPrice", &UnitPrices::Ut_BuyPrice},
    Field{"Ut_HG_Price", &UnitPrices::Ut_HG_Price},     Field{"Ut_G_Price", &UnitPrices::Ut_G_Price},
    Field{"Ut_Dis_Price", &UnitPrices::Ut_Dis_Price},   Field{"Ut_Exp_Price", &UnitPrices::Ut_Exp_Price},
};
constexpr auto DescriptionFields = std::tuple{
    Field{"Ut_Name", &UnitRecord::Ut_Name, Stored::Trimmed},
    Field{"ut_barcode", &UnitRecord::ut_barcode, Stored::Trimmed},
    Field{"UT_ProcessUnit", &UnitRecord::UT_ProcessUnit},
};
constexpr auto OptionalFields = std::tuple{
    Field{"Ut_Def", &UnitRecord::Ut_Def},
    Field{"UT_Order", &UnitRecord::UT_Order},
    Field{"UT_count", &UnitRecord::UT_count},
};
constexpr auto AllFields = std::tuple_cat(PriceFields, DescriptionFields, OptionalFields,
                                          std::tuple{
                                              Field{"Ut_Id", &UnitRecord::Ut_Id},
                                              Field{"Ut_Mat_ID", &UnitRecord::Ut_Mat_ID},
                                              Field{"Ut_Equal", &UnitRecord::Ut_Equal},
                                              Field{"ut_uuid", &UnitRecord::ut_uuid},
                                          });

Sql RepricedColumns(const Sql& prefix, const UnitPrices& prices)
{
    return Sql("{}sellprice = {}, {}buyprice = {}, {}hgprice = {}, {}gprice = {}, {}disprice = {}, {}expprice = {}",
               prefix, prices.Ut_Sell_Price, prefix, prices.Ut_BuyPrice, prefix, prices.Ut_HG_Price, prefix,
               prices.Ut_G_Price, prefix, prices.Ut_Dis_Price, prefix, prices.Ut_Exp_Price);
}

}  // namespace

void UnitRecord::ReadColumns(const Row& row)
{
    LoadFields(*this, row, AllFields);
}

QJsonObject UnitRecord::ColumnsToJson() const
{
    return FieldsToJson(*this, AllFields);
}

bool IsUnitOnBills(Tu_session& session, int unitId)
{
    return session.Connection->CheckIfQueryHaveResult(
        Sql("select 1 from bill_detail where Unit_ID = {} limit 1", unitId));
}

bool IsUnitFactorLocked(Tu_session& session, const UnitRecord& unit)
{
    if (session.Options->ReleaseUnitsRate)
        return false;
    const Extended stored =
        session.Connection->RunSelect(Sql("select Ut_Equal from units where Ut_Id = {}", unit.Ut_Id), 0.0L);
    return session.Functions->RoundVal(stored) != session.Functions->RoundVal(unit.Ut_Equal) &&
           IsUnitOnBills(session, unit.Ut_Id);
}

int insup_units(Tu_session& session, OPerationMode mode, const UnitRecord& unit, const UnitWrite& write)
{
    Transaction transaction(*session.Connection);
    UnitRecord stored;
    if (mode != MyInsert)
        stored.ReadColumns(session.Connection->Query(Sql("select * from units where Ut_Id = {}", unit.Ut_Id)));
    const bool isNew = stored.Ut_Id == 0;

    QList<Sql> assignments{AssignFields(unit, PriceFields)};
    if (!write.PricesOnly) {
        assignments << AssignFields(unit, DescriptionFields)
                    << AssignFieldsUnless(unit, OptionalFields, UnitRecord::Unchanged)
                    << SqlIf(isNew || !IsUnitFactorLocked(session, unit), Sql("Ut_Equal = {}", unit.Ut_Equal));
    }
    const int id = WriteCardRow(session, isNew ? MyInsert : Myedit,
                                {"units", "Ut_Id", unit.Ut_Id, Sql::Join(assignments),
                                 Sql("Ut_Mat_ID = {}, ut_uuid = {}", unit.Ut_Mat_ID, UuidOrNew(unit.ut_uuid)),
                                 write.ManipluateBranch});
    if (write.LogReprice && id != 0) {
        insup_mat_reprice_det(session, {.mrd_Orgin = write.RepriceOrigin,
                                        .reprice_id = write.RepriceId,
                                        .mat_id = isNew ? unit.Ut_Mat_ID : stored.Ut_Mat_ID,
                                        .unit_id = id,
                                        .Old = stored,
                                        .New = unit});
    }
    transaction.Commit();
    return id;
}

int insup_mat_reprice_det(Tu_session& session, const RepriceRecord& reprice)
{
    if (reprice.id == 0 && reprice.Old == reprice.New)
        return 0;
    return WriteRow(
        *session.Connection, {"mat_reprice_det", "id", reprice.id},
        Sql("reprice_id = {}, mat_id = {}, unit_id = {}, mrd_Orgin = {}, User_ID = {}, Create_Date = now(), {}, {}",
            reprice.reprice_id, reprice.mat_id, reprice.unit_id, reprice.mrd_Orgin, session.user->UserID,
            RepricedColumns("mat_old", reprice.Old), RepricedColumns("mat_", reprice.New)));
}

void CheckUnitMayGo(Tu_session& session, int unitId)
{
    // The stock of a bill line whose unit is gone could never be reversed.
    if (session.Connection->CheckIfQueryHaveResult(
            Sql("select 1 from units where Ut_Id = {} and UT_Order = 1", unitId)) ||
        IsUnitOnBills(session, unitId))
        session.Refuse(1428, 4750_tag);
}

bool Del_Unit(Tu_session& session, int unitId)
{
    CheckUnitMayGo(session, unitId);
    session.Connection->Execute(Sql("delete from units where Ut_Id = {}", unitId));
    return true;
}
