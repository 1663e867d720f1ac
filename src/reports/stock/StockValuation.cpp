#include "reports/stock/StockValuation.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StockSqlText.h"
#include "catalogue/stock/StorFunctions.h"
#include "catalogue/stock/prices/PriceSql.h"
#include "core/QorvanConnection.h"
#include "documents/queries/ReadRights.h"
#include "documents/queries/ReportCurrency.h"
#include "reports/stock/StockPriceKinds.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

bool ValuationGroups::Any() const
{
    return Material || Class || Store || Serial || Expiry || Color || Size || Source || Percent || Branch ||
           Reference || Unit || CostCentre || Supplier;
}

namespace {

// Writes the three work tables and the final select of one valuation.
class Valuation
{
public:
    // valueOnly: the one row of totals is read for its value alone.
    Valuation(Tu_session& session, StockValuation request, bool valueOnly = false)
        : FSession(session), FOptions(*session.Options), FRequest(std::move(request)),
          FKind(FindStockPriceKind(ValuedKind(session, FRequest.PriceKind))),
          FDigits(session.Functions->GetRoundPRiceExtraDigits())
    {
        ValuationGroups& groups = FRequest.Groups;
        groups.Material = groups.Material || groups.Unit;
        groups.Unit = groups.Unit && !FRequest.OneResult;
        FValueOnly = valueOnly && FRequest.OneResult && !IsStandard();
        const int currency = FRequest.CurrencyId > 0 ? FRequest.CurrencyId : session.AccFunctions->GetBasicCurrencyId();
        const DateTime rateDay = FRequest.Dates.To.IsZero() ? Now() : FRequest.Dates.To;
        FCurrency = {currency,
                     FRequest.Rate != 0 ? FRequest.Rate : session.AccFunctions->GetCurEqual(currency, rateDay)};
        FQuantity = FRequest.GiftMode == 1   ? Sql("bill_detail.Amount")
                    : FRequest.GiftMode == 2 ? Sql("bill_detail.Mat_Gift")
                                             : Sql("(bill_detail.Amount + bill_detail.Mat_Gift)");
        FReceived = ZeroForOriginSql(FQuantity, FRequest.IgnoreSellReservations);
        ChooseKeys();
    }

    ReportPlan Plan() const
    {
        ReportPlan plan;
        plan.Table("matlist_temp", Candidates(), "primary key (material_id)");
        std::optional<WorkTables::Parts> prices;
        if (HasPriceList()) {
            const PriceListSql list = PriceList();
            prices = {"MatPr_temp", {list.Select}, Sql("primary key ({})", Sql::Join(list.Keys))};
        }
        plan.Table("MatLast_TEMP", Balances(plan, prices));
        if (!FValueOnly)
            plan.Table("unitlast_temp", Units(),
                       FRequest.Groups.Unit ? Sql("primary key (Ut_Id)") : Sql("primary key (material_id)"));
        if (prices)
            plan.Table(prices->Name, prices->Selects.first(), prices->Definitions);
        if (FValueOnly) {
            plan.Select = ValueResult();
            return plan;
        }
        if (!FRequest.Groups.Unit) {
            plan.Select = Result();
            return plan;
        }
        plan.Table("MatUnits_Temp", Result(),
                   "St_TotAmount decimal(38,10), Mat_Amount decimal(38,10), temp_curbal decimal(38,14)");
        plan.Execute("update MatUnits_Temp set temp_curbal = temp_St_TotAmount * Ut_Equal");
        SplitIntoUnits(plan, "MatUnits_Temp", "temp_curbal", "St_TotAmount");
        plan.Execute("update MatUnits_Temp set Mat_Amount = St_TotAmount * ItemsPr");
        plan.Select = "select * from MatUnits_Temp where true" +
                      SqlIf(FRequest.LeaveOutZero, "and ifnull(St_TotAmount, 0) != 0") +
                      SqlIf(FRequest.LeaveOutNegative, "and ifnull(St_TotAmount, 0) >= 0") + "order by row_order";
        return plan;
    }

private:
    struct Key
    {
        Sql Column;  // over the lines
        Sql Name;    // in MatLast_TEMP
        Sql Price;   // in MatPr_temp; empty when the prices are not kept apart by it
    };

    bool IsStandard() const { return FKind && FKind->Source == PriceSource::UnitCard; }
    bool HasPriceList() const
    {
        return FKind && !IsStandard() && FKind->Source != PriceSource::LineCosts &&
               FKind->Source != PriceSource::LastCost;
    }
    bool ValuesLines() const
    {
        return FKind && (FKind->Source == PriceSource::LineCosts || FKind->Source == PriceSource::LastCost);
    }

    // A cost key always keeps the lines apart, so that quantities and prices meet on the same keys.
    void ChooseKeys()
    {
        const ValuationGroups& groups = FRequest.Groups;
        const bool specifications = FOptions.SepeatecostBySpecifications;
        if (groups.Store || FOptions.SeperateMatCostForStor)
            FKeys.append(Key{"storage.Storage_ID", "storage_id", SqlIf(FOptions.SeperateMatCostForStor, "strid")});
        if (groups.Serial || FOptions.SepeateCostBySn)
            FKeys.append(Key{"bill_detail.m_sn", "m_sn", SqlIf(FOptions.SepeateCostBySn, "mat_sn")});
        const SpecColumns onLine = LineSpecColumns("bill_detail");
        const SpecColumns names = LineSpecColumns();
        const bool byGroup[] = {groups.Color, groups.Size, groups.Source, groups.Percent};
        for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
            if (OnLine(section) && (byGroup[section] || specifications)) {
                FKeys.append(Key{onLine[section], names[section], SqlIf(specifications, names[section])});
                FSpecSections << section;
            }
        }
        if (groups.Expiry)
            FKeys.append(
                Key{Sql("if(material.Material_expired_Date = 'Y', bill_detail.Expire_Date, {})", DateToSql(Today())),
                    "Expire_Date",
                    {}});
        if (groups.Branch || FOptions.SepeatecostByBr)
            FKeys.append(Key{"bill.bill_brid", "bill_brid", SqlIf(FOptions.SepeatecostByBr, "bill_brid")});
        if (groups.CostCentre || FOptions.SepeatecostByCC)
            FKeys.append(Key{LineCostCentreSql(), "cc_id", SqlIf(FOptions.SepeatecostByCC, "cc_id")});
        if (groups.Reference)
            FKeys.append(Key{"bill_detail.RefId", "RefId", {}});
        if (FSession.StorFunctions->CheckMatSection() && !FOptions.MatSecAsVariableut) {
            for (int section = 1; section <= 6; ++section)
                FKeys.append(Key{SectionValueSql(section, "bill_detail.mat_col"), Sql("Mat_Col{}", section), {}});
        }
    }

    bool OnLine(int section) const
    {
        const bool kept[] = {FOptions.ThereISColor, FOptions.ThereISSize, FOptions.ThereISSource,
                             FOptions.ThereISPercent};
        return FOptions.EnabelMultiItemSpecification && kept[section];
    }

    Sql Candidates() const
    {
        const TBc_StorFunctions& stock = *FSession.StorFunctions;
        Sql sql = "select material.Material_id as material_id from material where material.Material_id > 0";
        sql += stock.AddMatSpecificationConditionByFram(false, FRequest.Specifications);
        sql += SqlIf(FRequest.Material != 0, Sql("and material.Material_id = {}", FRequest.Material));
        sql += FRequest.MaterialCondition;
        sql += SqlIf(FRequest.Rights != StockLineRights::None, FSession.Functions->AddGeneralMatCondtions());
        if (!FRequest.Classes.isEmpty())
            sql += Sql("and material.Material_id in {}",
                       stock.GetProMAterialClass(stock.GetSubClassForClasslist(FRequest.Classes)));
        sql += SqlIf(!FRequest.Materials.isEmpty(), Sql("and material.Material_id in {}", FRequest.Materials));
        if (FRequest.MaterialGroup != 0)
            sql += stock.AddMatGroupCondition(FRequest.MaterialGroup, "material.Material_id");
        return sql + SqlIf(FValueOnly, UnitsJoinsKeep());
    }

    // The materials that the inner joins of Units() keep: those with the chosen unit, a class and a currency. The
    // chosen unit is one of the units that meet its condition, so that a material has one when any unit meets it.
    Sql UnitsJoinsKeep() const
    {
        return Sql(R"(and material.Material_id in (select offered.Ut_Mat_ID from units offered where {})
                      and material.Material_Class_ID in (select material_class.Material_Class_ID from material_class)
                      and material.Cur_Id in (select currency.Cur_id from currency))",
                   TDc_Functions::Get_SQl_SpecialUnitOrder(std::max(1, FRequest.Unit), "offered"));
    }

    Sql Value(const Sql& price) const
    {
        return Sql("round({} / units1.Ut_Equal, {})",
                   TBc_StorFunctions::CorrectBillValForCurrency(FCurrency.Id, FCurrency.Rate, price), FDigits);
    }

    Sql Movements() const
    {
        const Sql apart =
            SqlIf(!FRequest.Groups.Store, "and ((bill_detail.Store_From_ID = 0) xor (bill_detail.Store_To_ID = 0))");
        const Sql average = SqlIf(FRequest.OnlyAverageTypes, "and bill_type.effect_avg = 'Y'");
        const Sql leaves = "storage.Storage_ID = bill_detail.Store_From_ID";
        const Sql enters = "storage.Storage_ID = bill_detail.Store_To_ID";
        const auto side = [&](const Sql& at, char returns) {
            return Sql("{} {} and bill_type.WorkasResturn = {} {}", at, apart, returns, average);
        };
        const Sql out("case when {} then {} when {} then -{} else 0 end", side(leaves, 'N'), FReceived,
                      side(enters, 'Y'), FReceived);
        const Sql in("case when {} then -{} when {} then {} else 0 end", side(leaves, 'Y'), FReceived,
                     side(enters, 'N'), FReceived);
        const Sql cost = Value("bill_detail.costprice");
        return Sql(R"(, round(sum({}), 6) as BillsOutAmount, round(sum({}), 6) as BillsInAmount,
                      sum({} * {}) as BillsOutPrice, sum({} * {}) as BillsInPrice)",
                   out, in, cost, out, cost, in);
    }

    // The cost of kind 13 is a value of the lines, as the books hold it: what came in at the net that it booked, what
    // went out at the cost that it booked; that of kind 19 the last line's price.
    Sql LineValue() const
    {
        if (FKind->Source == PriceSource::LastCost)
            return FSession.StorFunctions->GetLastCostSql(FCurrency.Id, FCurrency.Rate, "MP2", true);
        ReportCurrency currency;
        currency.Id = FCurrency.Id;
        currency.Rate = FCurrency.Rate;
        const Sql net = FSession.user->CorrectCostPricePrivilage(
            {.CheckCostPricePrivilage = false, .sql_costprice_field = "bill_detail.bd_booknet"});
        const Sql booked = currency.OfBooked(
            Sql("if(not ({}), bill_detail.bd_bookcost, {})", GetAvgInBillTypesCondition(FSession), net));
        // A line books its gifts with the rest; without them, or with them alone, it counts for its share of them.
        const Sql share = FRequest.GiftMode == 0
                              ? Sql("1")
                              : Sql("{} / nullif(bill_detail.Amount + bill_detail.Mat_Gift, 0)", FQuantity);
        return Sql(R"(, sum({} * {} * (case storage.Storage_ID when bill_detail.Store_From_ID then -1
                                                        when bill_detail.Store_To_ID then 1 end)) as MP2)",
                   booked, share);
    }

    Sql SignedQuantity(const Sql& received) const
    {
        return Sql("(case storage.Storage_ID when bill_detail.Store_From_ID then -{} when bill_detail.Store_To_ID "
                   "then {} end)",
                   FQuantity, received);
    }

    // Makes the prices too, and forgets them, where it can read them at the same time as the lines.
    Sql Balances(ReportPlan& plan, std::optional<WorkTables::Parts>& prices) const
    {
        if (SumsByStorePair())
            return BalancesByStorePair(plan, prices);
        const ValuationGroups& groups = FRequest.Groups;
        // One row of totals reads nothing of a balance row but its quantity, value and keys.
        const bool detailed = !FRequest.OneResult;
        Sql columns = Sql("select round(sum({}), 6) as Real_Mat_Amount", SignedQuantity(FReceived));
        columns += SqlIf(detailed, Sql(", round(sum({}), 6) as Real_Mat_Amount2",
                                       Sql("(case storage.Storage_ID when bill_detail.Store_From_ID then "
                                           "-bill_detail.Statistics_Amount when bill_detail.Store_To_ID then "
                                           "bill_detail.Statistics_Amount end)")));
        columns += SqlIf(FRequest.Movements, Movements());
        columns += SqlIf(FRequest.MovementDates, R"(, min(bill.Movement_Date) as BillsMinMovement_Date,
                                                      max(bill.Movement_Date) as BillsMaxMovement_Date)");
        if (ValuesLines())
            columns += LineValue();
        columns += SqlIf(detailed, Sql(", {} as Storage_Name", FSession.NameColumn("Storage_Name", "Storage_EName")));
        columns += ", bill_detail.Process_Material_ID as process_material_id, bill_detail.Is_Process as is_process";
        if (!groups.Store && !FOptions.SeperateMatCostForStor)
            columns += ", min(storage.Storage_ID) as storage_id";
        QList<Sql> keys{"bill_detail.Process_Material_ID", "bill_detail.Is_Process"};
        for (const Key& key : FKeys) {
            columns += Sql(", {} as {}", key.Column, key.Name);
            keys << key.Column;
        }
        if (!FSpecSections.isEmpty()) {
            for (const int section : FSpecSections)
                columns += AddSpecDefColumnsSql(FSession, {.Section = section});
        }
        if (groups.Branch)
            columns += Sql(", ifnull({}, {}) as br_name", FSession.NameColumn("br_name", "br_latinname"),
                           FSession.Text(2929_tag));
        if (FRequest.SerialPrice)
            columns += Sql(R"(, round(cast(substring_index(group_concat(
                                  if(bill_detail.Store_To_ID != 0 and bill_detail.bd_sellprice != 0,
                                     bill_detail.bd_sellprice / units1.Ut_Equal, null)
                                  order by bill.Movement_Date desc, bill.Bill_ID desc, bill_detail.Bill_Detail_ID desc),
                               ',', 1) as decimal(40, {})), {}) as Itemsellprice)",
                           FDigits, FDigits);

        // The rate of the report's currency at the to-date serves every line: the bulletin join finds nothing.
        Sql joins = TDc_AccFunctions::AddCurrBulletinjoin("bill.Movement_Date", FCurrency.Id) + "and false";
        for (const int section : FSpecSections)
            joins += AddSpecDefJoinsSql(FSession, LineSpecColumns("bill_detail"), section);
        // Only a price of the line needs its unit; every line has one, so that the join drops none.
        joins += SqlIf(ValuesLines() || FRequest.Movements || FRequest.SerialPrice,
                       "join units units1 on units1.Ut_Id = bill_detail.Unit_ID");
        joins += SqlIf(groups.Expiry, "join material on material.Material_id = bill_detail.Process_Material_ID");
        joins += SqlIf(groups.Branch, "left join comp_branchs on comp_branchs.br_id = bill.bill_brid");

        const Sql sql = columns +
                        FromStockLines(FSession, {.Materials = ListKeepsNearlyAll() ? Sql() : Sql("matlist_temp"),
                                                  .Joins = joins,
                                                  .Rights = FRequest.Rights}) +
                        LineConditions() + StoreConditions() + "group by" + Sql::Join(keys) + Having();
        return KeptToList(sql);
    }

    // A quantity sums the same when its lines are summed by material and pair of stores first, and each sum is then
    // set to the stores that it touches: each line is read once, not once for each of its stores. Values, movements
    // and the columns of a detailed row take the lines one by one.
    bool SumsByStorePair() const
    {
        const ValuationGroups& groups = FRequest.Groups;
        return FRequest.OneResult && !FRequest.Movements && !FRequest.MovementDates && !FRequest.SerialPrice &&
               !ValuesLines() && FSpecSections.isEmpty() && !groups.Expiry && !groups.Branch;
    }

    // Over the whole catalogue the sums by pair of stores are read in ranges of bills at once into a work table, where
    // a pair may then have a row from each range; they add up in the sum by store as they would have in one. The
    // prices of the value alone are read beside them, as they are not kept to the list of materials then.
    Sql BalancesByStorePair(ReportPlan& plan, std::optional<WorkTables::Parts>& prices) const
    {
        const bool sameReceived = FReceived == FQuantity;
        Sql lines = Sql("select sum({}) as leaving", FQuantity) +
                    SqlIf(!sameReceived, Sql(", sum({}) as arriving", FReceived)) +
                    R"(, bill_detail.Process_Material_ID as process_material_id, bill_detail.Is_Process as is_process,
                         bill_detail.Store_From_ID as store_from, bill_detail.Store_To_ID as store_to)";
        QList<Sql> lineKeys{"bill_detail.Process_Material_ID", "bill_detail.Is_Process", "bill_detail.Store_From_ID",
                            "bill_detail.Store_To_ID"};
        Sql columns = Sql(R"(select round(sum(case storage.Storage_ID when moved.store_from then -moved.leaving
                                                                   when moved.store_to then moved.{} end), 6)
                                    as Real_Mat_Amount, moved.process_material_id, moved.is_process)",
                          sameReceived ? Sql("leaving") : Sql("arriving"));
        QList<Sql> keys{"moved.process_material_id", "moved.is_process"};
        if (!FRequest.Groups.Store && !FOptions.SeperateMatCostForStor)
            columns += ", min(storage.Storage_ID) as storage_id";
        for (const Key& key : FKeys) {
            if (key.Column == Sql("storage.Storage_ID")) {
                columns += Sql(", storage.Storage_ID as {}", key.Name);
                keys << key.Column;
                continue;
            }
            lines += Sql(", {} as {}", key.Column, key.Name);
            lineKeys << key.Column;
            columns += Sql(", moved.{} as {}", key.Name, key.Name);
            keys << Sql("moved.{}", key.Name);
        }
        lines += FromStockLines(FSession, {.Materials = ListKeepsNearlyAll() ? Sql() : Sql("matlist_temp"),
                                           .Rights = FRequest.Rights,
                                           .WithoutStores = true}) +
                 LineConditions();
        Sql moved = Sql("({}) as moved", lines + "group by" + Sql::Join(lineKeys));
        const QList<Sql> ranges = ListKeepsNearlyAll() ? BillRanges(*FSession.Connection) : QList<Sql>{Sql()};
        if (ranges.size() > 1) {
            QList<Sql> parts;
            for (const Sql& bills : ranges)
                parts << lines + bills + "group by" + Sql::Join(lineKeys);
            QList<WorkTables::Parts> tables{{"moved_lines", parts}};
            if (prices && !PricesKeptToList()) {
                tables << *prices;
                prices.reset();
            }
            plan.TablesAtOnce(tables);
            moved = "moved_lines as moved";
        }
        const Sql sql = columns +
                        Sql(R"(from {}
                               join storage on (moved.store_from = storage.Storage_ID or moved.store_to = storage.Storage_ID)
                               where true)",
                            moved) +
                        WhereStockLineStores(FSession, FRequest.Rights) + StoreConditions() + "group by" +
                        Sql::Join(keys) + Having();
        return KeptToList(sql);
    }

    // Over bill_detail, bill and bill_type.
    Sql LineConditions() const
    {
        const TBc_StorFunctions& stock = *FSession.StorFunctions;
        Sql sql = stock.AddMatSpecificationConditionByFram(true, FRequest.Specifications);
        sql += AddBillOriginCondition({.ExcludeInOfOrigin = FRequest.IgnoreBuyReservations,
                                       .ExcludeOutOfOrigin = FRequest.IgnoreReservationBills});
        sql += WhereNotProcessPart(FSession) + "and bill_detail.Is_Process = 'N'";
        sql += FRequest.Dates.Where("bill.Movement_Date");
        sql += SqlIf(FRequest.Delegate != 0, Sql("and bill.Del_id = {}", FRequest.Delegate));
        sql += FSession.Functions->AddGeneralMatCondtions(
            {.sqlfieldname = "bill_detail.Process_Material_ID", .AddPerLevelCondition = false});
        if (FRequest.CostCentre != 0)
            sql += Sql("and bill_detail.bd_ccid in {}", FSession.AccFunctions->Get_CCsons(FRequest.CostCentre));
        if (FRequest.BillTypes)
            sql += Sql("and bill.Bill_Type_ID in {}", *FRequest.BillTypes);
        return sql + FSession.Branch->addbranshSonsoSql(FRequest.Branch, "bill.bill_brid");
    }

    // Over storage.
    Sql StoreConditions() const
    {
        const Sql stores =
            SqlIf(!FRequest.Stores.isEmpty(),
                  Sql("and storage.Storage_ID in {}", FSession.StorFunctions->GetSubStorForStorlist(FRequest.Stores)));
        return stores + FinalAccountStores();
    }

    Sql Having() const
    {
        return "having true" + SqlIf(FRequest.LeaveOutZero, "and Real_Mat_Amount != 0") +
               SqlIf(FRequest.LeaveOutNegative, "and Real_Mat_Amount >= 0");
    }

    // Every row is of one material, so that the list of materials may keep the rows after the sum as well as the
    // lines before it.
    Sql KeptToList(const Sql& balances) const
    {
        if (!ListKeepsNearlyAll())
            return balances;
        return Sql("select balances.* from ({}) as balances join matlist_temp on matlist_temp.material_id = "
                   "balances.process_material_id",
                   balances);
    }

    // Over the whole catalogue the list of materials keeps nearly all, and applying it once for each material is
    // cheaper than once for each line.
    bool ListKeepsNearlyAll() const
    {
        return FRequest.OneResult && FRequest.Material == 0 && FRequest.Classes.isEmpty() &&
               FRequest.Materials.isEmpty() && FRequest.MaterialGroup == 0;
    }

    Sql FinalAccountStores() const
    {
        int account = FRequest.FinalAccount;
        if (!FRequest.FinalAccountCode.isEmpty()) {
            account = FSession.Connection
                          ->Query(Sql("select acc_id from acc_account where acc_code = {}", FRequest.FinalAccountCode))
                          .RowAt(0)[0]
                          .AsInteger();
        } else if (account == 0) {
            return {};
        }
        const IdList accounts = FSession.AccFunctions->Get_FinallAccSonsList(account);
        return Sql("and storage.Storage_ID in (select Storage_ID from storage where Final_Acc in {})", accounts);
    }

    Sql Units() const
    {
        const TBc_StorFunctions& stock = *FSession.StorFunctions;
        const ValuationGroups& groups = FRequest.Groups;
        const bool branchPrices = IsStandard() && FSession.Branch->IsThereBranches();
        // One row of totals reads only the unit and the price of each material; the rest describes the rows.
        const bool described = !FRequest.OneResult;
        Sql sql =
            described
                ? Sql(R"(select material.material_id, material.Material_Code, material.Material_unit2 as Mat_Unit2,
                                {} as Mat_NAme, units.Ut_Id, units.Ut_Name, units.Ut_Equal, units.ut_order,
                                cast({} as char(512)) as barcode, {} as Material_Class_Name,
                                material.Material_Class_ID, material.mat_vatper, material.Material_expired_Date)",
                      FSession.NameColumn("Material_aname", "Material_ename"), UnitOrCardBarcode(FSession),
                      FSession.NameColumn("Material_Class_Name", "Material_Class_EName"))
                : Sql("select material.material_id, units.Ut_Id, units.Ut_Equal, units.ut_order");
        if (IsStandard())
            sql += Sql(", {} as MP",
                       stock.GetStandardPrField(FKind->Kind, {.Currency = FCurrency, .AddBranchPrice = branchPrices}));
        const SpecColumns card{"Material_Color", "Material_Size", "Material_Source", "Material_Percent"};
        const SpecColumns names{"Mcolor", "Msize", "MSource", "MPercent"};
        const bool byGroup[] = {groups.Color, groups.Size, groups.Source, groups.Percent};
        for (int section = SpecSection::Color; described && section <= SpecSection::Percent; ++section) {
            const bool fromCard = !OnLine(section) && (byGroup[section] || FOptions.SepeatecostBySpecifications);
            sql += fromCard ? Sql(", material.{} as {}", card[section], names[section])
                            : Sql(", material.{}", card[section]);
        }
        if (described && groups.Supplier)
            sql += Sql(", {} as MSupName, {} as Material_SupId", FSession.NameColumn("Client_Name", "Client_EName"),
                       SeenClientId());
        if (described && groups.Material)
            sql += TCustomField::AddCustomFieldsToQuery(FSession, CustomCard::Material);
        sql += R"(from material
                  join matlist_temp on matlist_temp.material_id = material.material_id)";
        // With the unit grouping every unit of a material has its row.
        sql +=
            groups.Unit ? Sql("join units on units.Ut_Mat_ID = material.material_id") : JoinChosenUnit(FRequest.Unit);
        sql += "join material_class on material_class.Material_Class_ID = material.Material_Class_ID";
        if (branchPrices) {
            const int branch = FRequest.Branch != 0 ? FRequest.Branch : FSession.Branch->br_id;
            sql += Sql(R"(left join branch_matprice on branch_matprice.brp_utid = units.Ut_Id and brp_brid = {}
                          join currency on currency.Cur_id = ifnull(branch_matprice.brp_curid, material.Cur_Id))",
                       branch);
        } else {
            sql += "join currency on currency.Cur_id = material.Cur_Id";
        }
        sql += SqlIf(groups.Supplier, JoinMaterialSupplier(FSession, "client"));
        return sql;
    }

    // Over the whole catalogue the value alone joins the prices to the balances, which are of the listed materials
    // already, so that the list need not keep the prices as well.
    bool PricesKeptToList() const { return !(FValueOnly && ListKeepsNearlyAll()); }

    PriceListSql PriceList() const
    {
        const TBc_StorFunctions& stock = *FSession.StorFunctions;
        const bool listed = PricesKeptToList();
        const PriceListFilter filter{
            .Currency = FCurrency,
            .matid = FRequest.Material,
            .Children_MatClass = FRequest.Classes.isEmpty()
                                     ? std::optional<IdList>()
                                     : stock.GetProMAterialClass(stock.GetSubClassForClasslist(FRequest.Classes)),
            .MultiMat = FRequest.Materials.isEmpty() ? std::optional<IdList>() : FRequest.Materials,
            .brid = FRequest.Branch,
            .ConDitionMateriaTb = SqlIf(listed, "matlist_temp"),
            .MaterialTableAfterLastLines = listed && ListKeepsNearlyAll(),
            .BillTypes = FRequest.BillTypes,
            .SeperateSn = FOptions.SepeateCostBySn,
            .SeperateColor = FOptions.SepeatecostBySpecifications && OnLine(SpecSection::Color),
            .SeperateSize = FOptions.SepeatecostBySpecifications && OnLine(SpecSection::Size),
            .SeperateSource = FOptions.SepeatecostBySpecifications && OnLine(SpecSection::Source),
            .SeperatePercent = FOptions.SepeatecostBySpecifications && OnLine(SpecSection::Percent),
            .CheckPermissions = FRequest.Rights != StockLineRights::None,
            .SeperateCC = FOptions.SepeatecostByCC,
            .SeperateBr = FOptions.SepeatecostByBr};
        return StockPriceList(FSession, FKind->Kind, filter, FRequest.Dates.To);
    }

    // The value of the rows summed, by the source of the price. The one figure of a valuation adds up its rows at the
    // cent, as the report of its rows shows them, so that the stock that the final accounts take is that report's.
    Sql ValueSum() const
    {
        if (!FKind)
            return "0";
        const int digits = FRequest.OneResult ? FSession.Functions->GetRoundPriceDigits() : FDigits;
        switch (FKind->Source) {
        case PriceSource::LastCost:
            return Sql("sum(round(Real_Mat_Amount * ifnull(MP2, 0), {}))", digits);
        case PriceSource::LineCosts:
            return FOptions.UseContinousInvCost
                       ? Sql("sum(round(ifnull(MP2, 0), {}))", digits)
                       : Sql("sum(round(if(Real_Mat_Amount = 0, 0, ifnull(MP2, 0)), {}))", digits);
        case PriceSource::UnitCard:
            return Sql("sum(round(Real_Mat_Amount * ifnull(MP, 0) / Ut_Equal, {}))", digits);
        default:
            return Sql("sum(round(Real_Mat_Amount * ifnull(MP, 0), {}))", digits);
        }
    }

    Sql Result() const
    {
        const ValuationGroups& groups = FRequest.Groups;
        const bool split = groups.Unit;
        const Sql value = ValueSum();
        const Sql quantity = split
                                 ? Sql("sum(Real_Mat_Amount / Ut_Equal)")
                                 : Sql("sum(round(Real_Mat_Amount / Ut_Equal, {}))", FOptions.COUNT_AFTER_COMMA_COUNT);
        Sql sql = Sql("select {} as {}, {} as {}", value, split ? Sql("temp_Mat_Amount") : Sql("Mat_Amount"), quantity,
                      split ? Sql("temp_St_TotAmount") : Sql("St_TotAmount"));
        if (FRequest.Movements)
            sql += Sql(R"(, round(sum(BillsOutAmount), {}) as OutAmount, round(sum(BillsInAmount), {}) as InAmount,
                          round(sum(BillsOutPrice), {}) as OutPrice, round(sum(BillsInPrice), {}) as InPrice)",
                       FDigits, FDigits, FDigits, FDigits);
        if (FRequest.MovementDates)
            sql += ", min(BillsMinMovement_Date) as MinMovement_Date, max(BillsMaxMovement_Date) as MaxMovement_Date";
        if (FRequest.SerialPrice)
            sql += Sql(", round(Itemsellprice * Ut_Equal, {}) as sellprice", FDigits);
        const bool grouped = groups.Any() && !FRequest.OneResult;
        if (grouped) {
            const Sql price = ValuesLines() ? Sql("MP2") : Sql("MP");
            const Sql none =
                FRequest.Rights != StockLineRights::None ? Sql("0") : Sql("ifnull({}, 0) / Ut_Equal", price);
            sql += Sql(", MatLast_TEMP.*, unitlast_temp.*, round(ifnull({} / nullif({}, 0), {}), {}) as ItemsPr", value,
                       quantity, none, FDigits);
        }
        if (groups.CostCentre)
            sql += Sql(", {} as CC_Name", FSession.NameColumn("acc_costcenter.CC_Name", "acc_costcenter.CC_eName"));
        if (split)
            sql +=
                Sql(", row_number() over (order by {}, unitlast_temp.ut_order desc) as row_order", Sql::Join(Order()));

        sql += Sql("from unitlast_temp {} join MatLast_TEMP on MatLast_TEMP.process_material_id = "
                   "unitlast_temp.material_id",
                   FRequest.WithEmptyMaterials ? Sql("left") : Sql());
        sql += SqlIf(groups.CostCentre, "left join acc_costcenter on acc_costcenter.cc_id = MatLast_TEMP.cc_id");
        if (HasPriceList()) {
            sql += "left join MatPr_temp on MatPr_temp.process_material_id = unitlast_temp.material_id";
            for (const Key& key : FKeys)
                sql += SqlIf(!key.Price.IsEmpty(), Sql("and MatPr_temp.{} = MatLast_TEMP.{}", key.Price, key.Name));
        }
        sql += "where unitlast_temp.material_id != -1000";
        if (!split) {
            sql += SqlIf(FRequest.LeaveOutZero, "and ifnull(Real_Mat_Amount, 0) != 0");
            sql += SqlIf(FRequest.LeaveOutNegative, "and ifnull(Real_Mat_Amount, 0) >= 0");
        }
        if (!grouped)
            return sql;
        sql += "group by" + Sql::Join(GroupKeys());
        return sql + SqlIf(!split, "order by" + Sql::Join(Order()));
    }

    // The value of the one row of totals as Result() sums it. The balances are of the listed materials alone, which
    // UnitsJoinsKeep() has kept to those that unitlast_temp would hold; its one row a material joins no balance twice,
    // and no price of a standard kind is read from it.
    Sql ValueResult() const
    {
        Sql sql = Sql("select {} as Mat_Amount from MatLast_TEMP", ValueSum());
        if (HasPriceList()) {
            sql += "left join MatPr_temp on MatPr_temp.process_material_id = MatLast_TEMP.process_material_id";
            for (const Key& key : FKeys)
                sql += SqlIf(!key.Price.IsEmpty(), Sql("and MatPr_temp.{} = MatLast_TEMP.{}", key.Price, key.Name));
        }
        return sql + "where MatLast_TEMP.process_material_id != -1000" +
               SqlIf(FRequest.LeaveOutZero, "and ifnull(Real_Mat_Amount, 0) != 0") +
               SqlIf(FRequest.LeaveOutNegative, "and ifnull(Real_Mat_Amount, 0) >= 0");
    }

    QList<Sql> GroupKeys() const
    {
        const ValuationGroups& groups = FRequest.Groups;
        QList<Sql> keys;
        if (groups.Unit)
            keys << "unitlast_temp.Ut_Id";
        if (groups.Material) {
            keys << "unitlast_temp.material_id";
            for (const Key& key : FKeys) {
                if (key.Name.Text().startsWith(u"Mat_Col"))
                    keys << Sql("MatLast_TEMP.{}", key.Name);
            }
        }
        keys << SqlIf(groups.Store, "MatLast_TEMP.storage_id") << SqlIf(groups.Class, "unitlast_temp.Material_Class_ID")
             << SqlIf(groups.Serial, "MatLast_TEMP.m_sn") << SqlIf(groups.Expiry, "MatLast_TEMP.Expire_Date");
        const bool byGroup[] = {groups.Color, groups.Size, groups.Source, groups.Percent};
        const SpecColumns names = LineSpecColumns();
        const SpecColumns card{"unitlast_temp.Mcolor", "unitlast_temp.Msize", "unitlast_temp.MSource",
                               "unitlast_temp.MPercent"};
        for (int section = SpecSection::Color; section <= SpecSection::Percent; ++section) {
            if (byGroup[section])
                keys << (OnLine(section) ? Sql("MatLast_TEMP.{}", names[section]) : card[section]);
        }
        keys << SqlIf(groups.Supplier, "unitlast_temp.Material_SupId") << SqlIf(groups.Branch, "MatLast_TEMP.bill_brid")
             << SqlIf(groups.CostCentre, "MatLast_TEMP.cc_id") << SqlIf(groups.Reference, "MatLast_TEMP.RefId");
        return keys;
    }

    QList<Sql> Order() const
    {
        QList<Sql> order;
        if (!FRequest.Materials.isEmpty())
            order << Sql("find_in_set(unitlast_temp.material_id, {})", FRequest.Materials.ToText());
        for (const Sql& key : GroupKeys()) {
            if (key == Sql("unitlast_temp.material_id"))
                order << "unitlast_temp.Material_Code" << key;
            else if (key != Sql("unitlast_temp.Ut_Id"))
                order << key;
        }
        return order;
    }

    Tu_session& FSession;
    const TBC_Options& FOptions;
    StockValuation FRequest;
    const StockPriceKind* FKind;
    const int FDigits;
    PriceCurrency FCurrency;
    Sql FQuantity;
    Sql FReceived;
    QList<Key> FKeys;
    QList<int> FSpecSections;
    bool FValueOnly = false;
};

}  // namespace

ReportPlan GetLastPerMatReport(Tu_session& session, const StockValuation& valuation)
{
    return Valuation(session, valuation).Plan();
}

Extended StockValue(Tu_session& session, StockValuation valuation)
{
    valuation.OneResult = true;
    const ReportRows rows = Valuation(session, valuation, true).Plan().Open(*session.Connection);
    return session.Functions->RoundVal(rows.Main.IsEmpty() ? 0 : rows.Main.RowAt(0)["Mat_Amount"].AsFloat());
}
