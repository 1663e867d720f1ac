#include "reports/stock/StockLines.h"

#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/QorvanConnection.h"
#include "core/sql/QueryPlan.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/controls/CustomFieldControls.h"
#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

void AddStockCustomFieldPages(ReportForm& form, const StockFilterControls& controls)
{
    form.Page(controls.MaterialFieldsPage, 194_tag);
    AddCustomFieldFilters(form, CustomCard::Material, "Mats");
    form.Page(controls.LineFieldsPage, QString(form.Session.Text(449_tag) + " - " + form.Session.Text(194_tag)));
    AddCustomFieldFilters(form, CustomCard::BillLine, "BillDetails");
}

Sql WhereMaterials(const ReportValues& values, const StockFilterControls& controls)
{
    Sql sql = SpecificationControls::WhereCard(values);
    for (const LookupControl& materials : {controls.Materials, controls.Class, Lookups::MaterialGroup})
        sql += materials.Read(values).Where("material.Material_id");
    return sql + GetCustomFieldsConditionByCat(values, controls.MaterialFieldsPage);
}

Sql CandidateMaterials(const ReportValues& values, const StockFilterControls& controls)
{
    return "select material.Material_id as material_id from material" +
           WhereVisible(values.Session, {RowsOf::Materials}) + WhereMaterials(values, controls);
}

Sql ChosenOrder(const IdFilter& materials, const Sql& column)
{
    return SqlIf(bool(materials), Sql("find_in_set({}, {})", column, materials.Chosen.ToText()));
}

namespace {

Sql DeliveryFromStore()
{
    return "if(bill_detail.Store_From_ID = 0, bill_detail.bd_delvstor, bill_detail.Store_From_ID)";
}

Sql DeliveryToStore()
{
    return "if(bill_detail.Store_To_ID = 0, if(bill_type.BType_exchange = 'Y', 0, bill_detail.bd_delvtostor), "
           "bill_detail.Store_To_ID)";
}

}  // namespace

Sql FromStockLines(const Tu_session& session, const StockLineSource& source)
{
    Sql sql = "from bill_detail";
    if (!source.Materials.IsEmpty())
        sql += Sql("join {} on {}.material_id = bill_detail.Process_Material_ID", source.Materials, source.Materials);
    sql += R"(join bill on bill.Bill_ID = bill_detail.Bill_ID
              join bill_type on bill_type.BType_ID = bill.Bill_Type_ID)";
    if (source.WithDeliveryStores) {
        sql += Sql("left join storage on (storage.Storage_ID = {} or storage.Storage_ID = {})", DeliveryFromStore(),
                   DeliveryToStore());
    } else if (!source.WithoutStores) {
        sql += Sql("join storage on {}", source.StoreJoin.IsEmpty() ? StoreJoinCondition() : source.StoreJoin);
    }
    sql += source.Joins;
    switch (source.Rights) {
    case StockLineRights::None:
        return sql + "where true";
    case StockLineRights::LevelsAndBranch:
        return sql +
               WhereVisible(session, {RowsOf::Bills, RowsOf::BillLines}, {.AnyBillType = true, .AnyLineStore = true});
    case StockLineRights::OfUser:
        break;
    }
    // The user's stores limit each side of a line by itself, and in WHERE, so that a forbidden store drops its side
    // instead of leaving it without a store.
    const Sql stores = WhereStockLineStores(session, source.Rights);
    sql += WhereVisible(session, {RowsOf::Bills, RowsOf::BillLines}, {.AnyLineStore = true});
    if (source.WithoutStores)
        return sql;
    return sql + (source.WithDeliveryStores ? Sql("and (storage.Storage_ID is null or (true {}))", stores) : stores);
}

Sql WhereStockLineStores(const Tu_session& session, StockLineRights rights)
{
    return rights == StockLineRights::OfUser ? RightsConditions(session, {RowsOf::Stores}) : Sql();
}

Sql FromStockLines(const Tu_session& session, const Sql& materials)
{
    return FromStockLines(session, StockLineSource{.Materials = materials});
}

Sql StockLineDirection(bool withDeliveryStores)
{
    if (!withDeliveryStores)
        return GetLineDirectionSql();
    return Sql("if(storage.Storage_ID is null, bill_type.BType_iO, if(storage.Storage_ID = {}, -1, 1))",
               DeliveryFromStore());
}

Sql WhereStockLineBills(const ReportValues& values, const StockFilterControls& controls)
{
    Sql sql = controls.Branch.Read(values).Where("bill.bill_brid");
    sql += controls.Client.Read(values).Where("bill.Client_ID");
    sql += Lookups::ClientGroup.Reaching(Reach::ClientsOfGroup).Read(values).Where("bill.Client_ID");
    return sql + Lookups::Delegate.Read(values).Where("bill.Del_id");
}

Sql WhereStockLines(const ReportValues& values, const StockFilterControls& controls)
{
    Sql sql = WhereStockLineBills(values, controls);
    sql += controls.Store.Read(values).Where("storage.Storage_ID");
    sql += Lookups::CostCentre.Read(values).Where(controls.CostCentreColumn());
    sql += SpecificationControls::WhereLine(values);
    sql += SectionControls::Where(values);
    sql += ReservationControls::Where(values);
    sql += MeasurementControls::Where(values);
    const QString serial = values.Text("frm_Sn");
    sql += SqlIf(!serial.isEmpty(), Sql("and bill_detail.m_sn = {}", serial));
    return sql + GetCustomFieldsConditionByCat(values, controls.LineFieldsPage);
}

Sql WhereMovements(const ReportValues& values, const StockFilterControls& controls, const DateRange& dates)
{
    const Sql sql = WhereStockLines(values, controls) + dates.Where("bill.Movement_Date") + WhereBillPayType(values);
    return sql + BillTypesControl.Where(values, "bill.Bill_Type_ID");
}

Sql WhereNotProcessPart(const Tu_session& session)
{
    return SqlIf(session.Options->DEF_HASManf, "and bill_detail.Process_Id = 0");
}

Sql WhereStoredBalanceStores(const ReportValues& values, const StockFilterControls& controls, bool withStore)
{
    const Sql stores =
        values.Session.Functions->AddGeneralStorCondtions({.Brid = values.Integer(controls.Branch.Name)});
    return stores + SqlIf(withStore, controls.Store.Read(values).Where("storage.Storage_ID"));
}

StockQuantity::StockQuantity(const ReportValues& values, const Sql& quantity)
    : FOut("round({}, 3)", quantity), FIn(ReservationControls::Received(values, FOut)),
      FDecimals(values.Session.Options->COUNT_AFTER_COMMA_COUNT)
{
}

Sql StockQuantity::Sum(const Sql& condition, const Sql& leaving, const Sql& entering) const
{
    return Sql("round(sum(if({}, if(storage.Storage_ID = bill_detail.Store_From_ID, {}, {}), 0)), {})", condition,
               leaving, entering, FDecimals);
}

Sql HeldBalance(const ReportValues& values, const StockFilterControls& controls)
{
    Sql sql = R"(select ifnull(sum(mat_balancing.mat_amount), 0)
                 from mat_balancing join storage on storage.Storage_ID = mat_balancing.storage_id
                 where mat_balancing.mat_id = material.Material_id)";
    return sql + WhereStoredBalanceStores(values, controls);
}

Sql ClassAtLevel(const Tu_session& session, int level, const Sql& ownClass)
{
    if (level == 0)
        return ownClass;
    const TBc_StorFunctions& stock = *session.StorFunctions;
    Sql cases;
    for (const Row& row : session.Connection->Query("select Material_Class_ID from material_class")) {
        const int id = row[0].AsInteger();
        const int ancestor = stock.GetSpecificLevelOFMatClassSon(id, level - 1).Id;
        cases += SqlIf(ancestor != 0 && ancestor != id, Sql("when {} then {}", id, ancestor));
    }
    return cases.IsEmpty() ? ownClass : Sql("case {} {} else {} end", ownClass, cases, ownClass);
}

Sql JoinChosenUnit(const ReportValues& values, const UnitControl& unit)
{
    return JoinChosenUnit(unit.Read(values));
}

Sql ChosenUnitOf(int unitChoice, const Sql& material)
{
    return Sql(R"(select offered.Ut_Id from units offered
                  where offered.Ut_Mat_ID = {} and {}
                  order by offered.UT_order limit 1)",
               material, TDc_Functions::Get_SQl_SpecialUnitOrder(std::max(1, unitChoice), "offered"));
}

Sql JoinChosenUnit(int unitChoice)
{
    return Sql("join units on units.Ut_Mat_ID = material.Material_id and units.Ut_Id = ({})",
               ChosenUnitOf(unitChoice, "material.Material_id"));
}

Sql UnitOrCardBarcode(const Tu_session& session)
{
    const Sql ofUnit = session.StorFunctions->GetBarcodeField("units.ut_barcode");
    const Sql ofCard = session.StorFunctions->GetBarcodeField("material.Material_BarCode");
    return Sql("if({} = '', {}, {})", ofUnit, ofCard, ofUnit);
}

void SplitIntoUnits(ReportPlan& plan, const Sql& table, const Sql& rest, const Sql& share)
{
    plan.Stage([=](WorkTables& tables) {
        const Sql orders("select distinct ut_order from {} where ut_order > 1 order by ut_order desc", table);
        for (const int order : tables.Connection().SelectIds(orders)) {
            tables.Execute(Sql(R"(update {} split
                                  join units larger on larger.Ut_Mat_ID = split.process_material_id
                                                   and larger.UT_order = {} and larger.Ut_Equal > 0
                                  set split.{} = split.{} - floor(split.{} / larger.Ut_Equal) * larger.Ut_Equal
                                  where split.ut_order < larger.UT_order)",
                               table, order, rest, rest, rest));
        }
        tables.Execute(
            Sql("update {} set {} = if(ut_order = 1, {} / Ut_Equal, floor({} / Ut_Equal))", table, share, rest, rest));
    });
}

void AddStockOptionPages(ReportForm& form, const DocumentTypesControl& types)
{
    form.Page("PageSotckOpts", 510_tag);
    ReservationControls::Add(form);
    form.Page("TabSheet4", 481_tag);
    SpecificationControls::Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    types.Add(form);
}

void AddBillPartyPage(ReportForm& form, const LookupControl& clientGroup)
{
    form.Page("TabOtherOptions", 143_tag);
    for (const LookupControl& lookup : {Lookups::CostCentre, Lookups::MaterialGroup, clientGroup, Lookups::Delegate})
        lookup.Add(form);
    AddBillPayTypeList(form);
}

void AddBillPayTypeList(ReportForm& form)
{
    form.List("Cb_BillPayType", 178_tag, Selecting(FillBillPayTypeList(form), {0}));
}

Sql WhereBillPayType(const ReportValues& values)
{
    const int payment = values.Integer("Cb_BillPayType");
    return SqlIf(payment == 1, "and bill.Pay_Type = 'Y'") + SqlIf(payment == 2, "and bill.Pay_Type = 'N'");
}

void AddSpecificationAndReservationPages(ReportForm& form)
{
    form.Page("TabSheet4", 481_tag);
    SpecificationControls::Add(form);
    form.Page("Tab_Package", 510_tag);
    ReservationControls::Add(form);
}

QStringList WithoutMeasurements(const QStringList& more)
{
    return QStringList{"frm_calcUt", "cb_lenoperation",   "edt_Length", "cb_widthoperation",
                       "edt_Width",  "cb_Heighoperation", "edt_Height", "frm_Sn"} +
           more;
}

ReportColumns MaterialSectionColumns(const Tu_session& session)
{
    ReportColumns columns;
    for (const Row& section : session.StorFunctions->GetMatSection()) {
        const QString field = QStringLiteral("Mat_Col%1").arg(section["Sec_Index"].AsInteger() + 1);
        columns << TextColumn(field, section["Sec_Name"].AsString());
    }
    return columns;
}

ReportColumns LineSpecificationColumns()
{
    ReportColumns columns;
    for (const auto& [field, text] : std::initializer_list<std::pair<const char*, Tag>>{{"Mcolor", 556_tag},
                                                                                        {"Msize", 557_tag},
                                                                                        {"MSource", 253_tag},
                                                                                        {"MPercent", 558_tag},
                                                                                        {"m_length", 506_tag},
                                                                                        {"m_width", 508_tag},
                                                                                        {"m_height", 509_tag},
                                                                                        {"m_count", 278_tag}})
        columns << TextColumn(field, text).Hidden();
    return columns;
}

Sql LineSaleValue(const Sql& unitPrice, const Sql& baseQuantity)
{
    const Sql value("{} * {}", unitPrice, baseQuantity);
    return Sql("if(units.Ut_Equal = 1, {}, {} / units.Ut_Equal)", value, value);
}

Sql BookedNet(const Tu_session& session, const ReportCurrency& currency, bool anyType)
{
    const auto masked = [&](const Sql& share) {
        return session.user->CorrectCostPricePrivilage(
            {.CheckCostPricePrivilage = !anyType, .sql_costprice_field = share});
    };
    return currency.OfBookedShare(masked("bill_detail.bd_booknet"), masked("bill_detail.bd_curnet"));
}

Sql BookedVat(const Tu_session& session, const ReportCurrency& currency)
{
    return BookedVat(session, currency, "bill_detail.bd_bookvat", "bill_detail.bd_curvat");
}

Sql BookedNet(const Tu_session& session, const ReportCurrency& currency, const Sql& share, const Sql& own)
{
    const auto masked = [&](const Sql& value) {
        return session.user->CorrectCostPricePrivilage({.CheckCostPricePrivilage = true, .sql_costprice_field = value});
    };
    return currency.OfBookedShare(masked(share), own.IsEmpty() ? Sql() : masked(own));
}

Sql BookedVat(const Tu_session& session, const ReportCurrency& currency, const Sql& share, const Sql& own)
{
    const auto masked = [&](const Sql& value) {
        return session.user->CorrectCostPricePrivilage(
            {.CheckCostPricePrivilage = false, .sql_costprice_field = value});
    };
    return currency.OfBookedShare(masked(share), own.IsEmpty() ? Sql() : masked(own));
}

Sql BookedCost(const Tu_session& session, const ReportCurrency& currency)
{
    if (!MaySeeCosts(session))
        return "0";
    return currency.OfBooked(session.user->CorrectCostPricePrivilage(
        {.CheckCostPricePrivilage = false, .sql_costprice_field = "bill_detail.bd_bookcost"}));
}

Sql SummedSaleValue(const Tu_session& session, const Sql& values)
{
    return Sql("round(sum({}), {})", values, session.Functions->GetRoundPRiceExtraDigits());
}

QList<Sql> BillRanges(Tconnection& connection)
{
    const TQuery bounds = connection.Query("select min(Bill_ID), max(Bill_ID) from bill");
    const qint64 first = bounds.IsEmpty() ? 0 : bounds[0].AsInt64();
    const qint64 last = bounds.IsEmpty() ? 0 : bounds[1].AsInt64();
    if (last - first + 1 < BillsSharedOutFrom)
        return {Sql()};
    QList<Sql> ranges;
    const qint64 width = (last - first) / LineReadParts + 1;
    for (int part = 0; part < LineReadParts; ++part) {
        const qint64 from = first + part * width;
        ranges << (part + 1 < LineReadParts ? Sql("and bill.Bill_ID >= {} and bill.Bill_ID < {}", from, from + width)
                                            : Sql("and bill.Bill_ID >= {}", from));
    }
    // The first part takes any bill below the lowest that was read, and the last any above the highest.
    ranges.first() = Sql("and bill.Bill_ID < {}", first + width);
    return ranges;
}
