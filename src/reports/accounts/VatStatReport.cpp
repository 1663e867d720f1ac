#include "reports/accounts/VatStatReport.h"

#include "reports/stock/StockLines.h"

#include "accounts/AccFunctions.h"
#include "catalogue/stock/StorFunctions.h"
#include "core/sql/Flags.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportUnit.h"
#include "reports/accounts/LedgerQuery.h"
#include "reports/controls/Lists.h"
#include "reports/controls/StockControls.h"
#include "reports/stock/StockLines.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"
#include "session/options/Options.h"
#include "session/records/VoucherOrigin.h"

#include <QRegularExpression>

namespace {

constexpr PeriodControls Dates{.From = "DFrom", .To = "DTo"};
constexpr CurrencyControl Currency;
constexpr auto Materials = Lookups::Material.Multi().WithCompanion("F_MultiSelMat");
constexpr auto Classes = Lookups::MaterialClass.Multi().WithCompanion("F_MultiSelCalsses");
constexpr auto Store = Lookups::Store;
constexpr auto Clients = Lookups::Client.Named("Frame_Client").Multi().WithCompanion("F_MultiClient");
constexpr BranchControl Branch{.Level = 20};
constexpr auto CostCentre = Lookups::CostCentre;
constexpr auto ClientGroup = Lookups::ClientGroup.Reaching(Reach::ClientsOfGroup);
constexpr auto Delegate = Lookups::Delegate;
constexpr auto CollectionAccount =
    Lookups::Account.Named("Frame_CollectAcc").Searching(SearchTag::AccountsAndGroups).Reaching(Reach::SubAccounts);
constexpr PeriodControls CollectionDates{.From = "D_CollectFrom",
                                         .To = "D_CollectTo",
                                         .Group = nullptr,
                                         .List = nullptr,
                                         .Enabled = false,
                                         .OpenWhenMissing = true};
constexpr NoteControls Note;
constexpr DocumentTypesControl BillTypes = BillTypesControl;
constexpr DocumentTypesControl BondTypes = BondTypesControl;

enum Grouping
{
    ByBillType = 1,
    ByDirection,
    ByBill,
    ByMaterial,
    ByClass,
    KindColumns,
};

enum TransferState
{
    AnyTransfer,
    Transferred,
    Pending,
};

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    Dates.Add(form);
    Materials.Add(form);
    Classes.Add(form);
    Store.Add(form);
    Clients.Add(form);
    Branch.Add(form);
    form.Frame("frm_Sn", 248_tag, SearchTag::Serials);
    Note.Add(form);
    form.OpenGroup("pnl_LastPeriodOPtions", GroupLayout::Box);
    form.CheckList("ch_GroupBy", 195_tag,
                   form.Items({{178_tag, ByBillType},
                               {349_tag, ByDirection},
                               {165_tag, ByBill},
                               {52_tag, ByMaterial},
                               {53_tag, ByClass},
                               {578_tag, KindColumns}},
                              {KindColumns, ByDirection}));
    form.OpenGroup("GroupBox3", GroupLayout::CheckAndEdit);
    form.CheckBox("ch_enableclasstreelevel", 1677_tag);
    form.Integer("Class_Level", {}, 1);
    form.CloseGroup();
    form.CloseGroup();

    form.Page("TabSheet2", 502_tag);
    Materials.AtLevel(20).AddCompanion(form);
    form.Page("TabSheet_Classes", 1704_tag);
    Classes.AtLevel(20).AddCompanion(form);
    form.Page("TabSheet3", 204_tag);
    Clients.Searching(SearchTag::ClientsAdvanced).AddCompanion(form);

    form.Page("PageOtherOpts", 143_tag);
    CostCentre.Add(form);
    ClientGroup.Add(form);
    Currency.Add(form);
    Delegate.Add(form);
    form.List("Cb_TaxType", 2638_tag, form.Items({{147_tag, 0}, {576_tag, 1}, {577_tag, 2}}, {0}));
    form.CheckList("Cb_BillTaxType", 2242_tag, form.Items({{4989_tag, 0}, {3755_tag, 1}, {3756_tag, 2}, {431_tag, 3}}));
    form.List("cb_AccTransferStat", 3153_tag, FillAccTransferStatusList(form));
    form.Number("edt_VatVal", 2637_tag, 0, {.Level = 1});

    form.Page("PageItemsSpecSearch", 481_tag);
    SpecificationControls::Add(form);
    form.Page("PageSourcesOptions", 141_tag);
    BillTypes.Add(form);
    BondTypes.Add(form);
    form.Page("PageCollect", 1290_tag);
    CollectionAccount.Add(form);
    CollectionDates.Add(form);
}

// A kind of VAT: a column of sums over the rows that meet its condition.
struct VatKind
{
    QString Caption;
    Sql Condition;
    bool GoodsValue = false;  // else the VAT
};

QString RateText(Extended rate)
{
    return QString::number(double(rate), 'f', 10).remove(QRegularExpression("\\.?0+$"));
}

// The kinds that the books give at this moment: each rate in use with its VAT and goods value, the VAT of materials
// that carry a rate of another kind, the goods without VAT, the bill VAT states in use, the goods subject to VAT, and
// all the VAT. A run reads them once, on the session's thread, and its query and the kind columns of its result follow
// that one list.
QList<VatKind> VatKinds(const Tu_session& session)
{
    Tconnection& connection = *session.Connection;
    Sql rates = "select distinct mat_vatper from material where mat_usevatper = 'Y'";
    if (session.Options->ResVatPer != 0)
        rates += Sql("union select {}", Extended(session.Options->ResVatPer));
    QList<VatKind> kinds;
    for (const Row& row : connection.Query(rates + "order by 1")) {
        const Extended rate = row[0].AsFloat();
        const QString text = RateText(rate) + " %";
        const Sql own("bill_vatstat = 0 and bd_vatper = {} and mat_usevatper = 'Y'", rate);
        if (rate == 0) {
            kinds.append({session.Text(4405_tag) + u' ' + text, own + "and mat_usevat = 'Y'", true});
        } else {
            kinds.append({text, own, false});
            kinds.append({session.Text(4405_tag) + u' ' + text, own, true});
        }
    }
    // What the materials and the bills hold, each read once.
    const TQuery materialKinds = connection.Query("select ifnull(max(mat_usevatper = 'N' and mat_vatper <> 0), 0), "
                                                  "ifnull(max(mat_usevat = 'N' and mat_vatper = 0), 0) from material");
    const Row materials = materialKinds.RowAt(0);
    const IdList states =
        connection.SelectIds("select distinct bill_vatstat from bill where bill_vatstat in (1, 2, 3)");
    if (materials[0].AsInteger() != 0)
        kinds.append({session.Text(4406_tag),
                      "bill_vatstat = 0 and bd_vatper <> 0 and mat_usevat = 'Y' and mat_usevatper = 'N'", false});
    if (materials[1].AsInteger() != 0)
        kinds.append({session.Text(4407_tag), "bill_vatstat = 0 and bd_vatper = 0 and mat_usevat = 'N'", true});
    for (const auto& [state, caption] : {std::pair{1, 3755_tag}, {2, 3756_tag}, {3, 431_tag}}) {
        if (states.contains(state))
            kinds.append({session.Text(caption), Sql("bill_vatstat = {}", state), true});
    }
    kinds.append({session.Text(4408_tag), "bill_vatstat = 0 and mat_usevat = 'Y'", true});
    kinds.append({session.Text(294_tag), {}, false});
    return kinds;
}

QString KindField(int index)
{
    return QString("vatField%1").arg(index);
}

ReportColumns KindColumnsOf(const QList<VatKind>& kinds, bool shown)
{
    ReportColumns columns;
    for (int i = 0; i < kinds.size(); ++i)
        columns << AmountColumn(KindField(i), kinds[i].Caption).ShowIf(shown).Dynamic().AtLevel(100);
    return columns;
}

bool By(const ReportValues& values, Grouping grouping)
{
    return values.IsChecked("ch_GroupBy", grouping);
}

ReportColumns Columns(const ReportValues& values)
{
    const auto by = [&](Grouping grouping) { return By(values, grouping); };
    const bool kinds = by(KindColumns);
    ReportColumns columns{KeyColumn("bill_id"),
                          KeyColumn("recordtype"),
                          TextColumn("BType_Name", 586_tag).ShowIf(by(ByBillType) || by(ByBill) || by(ByDirection)),
                          TextColumn("bill_tid", 537_tag).ShowIf(by(ByBill)),
                          TextColumn("r_id", 107_tag).ShowIf(by(ByBill)),
                          TextColumn("Client_Name", 220_tag).ShowIf(by(ByBill)),
                          DateColumn("Movement_Date", 24_tag).ShowIf(by(ByBill)),
                          TextColumn("Mat_NAme", 52_tag).ShowIf(by(ByMaterial)),
                          TextColumn("Mat_Code", 243_tag).ShowIf(by(ByMaterial)),
                          TextColumn("Material_Class_Name", 53_tag).ShowIf(by(ByClass)),
                          TextColumn("Ut_Name", 501_tag).ShowIf(by(ByMaterial)),
                          AmountColumn("Mat_SPrice", 2782_tag).ShowIf(by(ByMaterial)),
                          AmountColumn("Mat_Amount", 128_tag).ShowIf(by(ByMaterial)),
                          AmountColumn("Mat_Val", 4405_tag),
                          TextColumn("VatPer", 2465_tag).ShowIf(!kinds),
                          AmountColumn("VatVal", 294_tag).ShowIf(!kinds)};
    for (ReportColumn& column : columns)
        column = column.AtLevel(100);
    return columns + KindColumnsOf(VatKinds(values.Session), kinds);
}

// What the rows of the three sources hold, in one order, so that they go into one table. A field that the grouping
// does not show is a constant.
struct RowFields
{
    Sql Direction, TypeName, GoodsValue, Percent, Vat, OwnPercent = "'Y'", Type, VatState;
    Sql BillId = "0", BillNumber = "''", Day = "null", Reference = "''", ClientName = "''", CollectionDay = "null",
        CollectionBond = "0";
    Sql MaterialName = "''", MaterialId = "0", MaterialCode = "''", Quantity = "0", UnitName = "''", Price = "0",
        UsesVat = "'Y'", ClassId = "0", ClassName = "''";
    int RecordType = 1;

    Sql Select() const
    {
        return Sql(R"({} as BType_iO, {} as BType_Name, {} as Mat_Val, {} as bd_vatper, {} as VatVal,
                      {} as mat_usevatper, {} as Bill_Type_ID, {} as bill_vatstat, {} as Bill_id, {} as Bill_tid,
                      {} as Movement_Date, {} as R_ID, {} as Client_Name, {} as mm_Date, {} as bn_id, {} as Mat_NAme,
                      {} as Material_id, {} as Mat_Code, {} as Mat_Amount, {} as ut_name, {} as Mat_SPrice,
                      {} as mat_usevat, {} as Material_Class_ID, {} as Material_Class_Name, {} as recordtype)",
                   Direction, TypeName, GoodsValue, Percent, Vat, OwnPercent, Type, VatState, BillId, BillNumber, Day,
                   Reference, ClientName, CollectionDay, CollectionBond, MaterialName, MaterialId, MaterialCode,
                   Quantity, UnitName, Price, UsesVat, ClassId, ClassName, RecordType);
    }
};

class VatStatement
{
public:
    explicit VatStatement(const ReportValues& values)
        : FValues(values), FSession(values.Session), FCurrency(Currency.Read(values)),
          FPriceDigits(values.Session.Options->COUNT_AFTER_COMMA_PRICE)
    {
    }

    ReportPlan Plan()
    {
        ReportPlan plan;
        Sql collection;
        if (const IdFilter account = CollectionAccount.Read(FValues)) {
            // The bills of the statement that were paid on the collection account within its dates, with the first
            // such payment.
            Sql select(R"(select Bn_OrginId as bill_id, min(mm_Date) as mm_Date, min(bn_id) as bn_id from acc_bonds
                          join acc_moneymoves on MM_Bn_Id = bn_id
                          join bill on bill.Bill_ID = Bn_OrginId and Bn_Orgin2 in ({}, {})
                          join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                          where true {})",
                       VoucherOrigin::Bill, VoucherOrigin::BillPayment, account.Where("MM_Acc_Id"));
            select += CollectionDates.Read(FValues).Where("mm_Date") + BillConditions();
            plan.Table("CollectTEMP1", select + "group by Bn_OrginId", "primary key (bill_id)");
            FCollected = true;
            collection = "join CollectTEMP1 on CollectTEMP1.bill_id = bill.Bill_ID";
        }
        plan.Table("VatRows_TEMP", LineRows(collection));
        if (TaxApart())
            plan.Execute(Sql("insert into VatRows_TEMP {}", TaxRows(collection)));
        AddBondRows(plan);
        // The kinds of the query are those of the result's columns, whatever the books say by the time it is filled.
        const QList<VatKind> kinds = VatKinds(FSession);
        plan.Select = FinalSelect(kinds);
        plan.Fill = [columns = KindColumnsOf(kinds, By(KindColumns))](ReportResult& result, const ReportRows& rows) {
            result.Columns.removeIf([](const ReportColumn& column) { return column.Field.startsWith("vatField"); });
            result.Columns << columns;
            result.QryRepToJsonByCol(rows.Main, {.columnsumtotal = {{"VatVal", 2636_tag}}});
        };
        return plan;
    }

private:
    bool By(Grouping grouping) const { return ::By(FValues, grouping); }
    bool ByBillRow() const { return By(ByBill); }
    // The tax of whole bills has rows of its own where the company charges VAT on it.
    bool TaxApart() const { return FSession.Options->UseVatForTax && FSession.Options->VatTaxPer != 0; }
    Sql Value(const Sql& value) const { return FCurrency.OfBill(value); }
    Sql Name(const Sql& arabic, const Sql& latin) const { return FSession.NameColumn(arabic, latin); }

    Sql TypeName(const Sql& direction) const
    {
        if (By(ByBillType) || ByBillRow())
            return Name("bill_type.BType_Name", "bill_type.BType_EName");
        if (By(ByDirection))
            return Sql("if({} = 1, {}, {})", direction, FSession.Text(1468_tag), FSession.Text(1467_tag));
        return "''";
    }

    RowFields BillFields(const Sql& direction) const
    {
        RowFields fields{.Direction = direction,
                         .TypeName = TypeName(direction),
                         .Type = "bill.Bill_Type_ID",
                         .VatState = "bill.bill_vatstat"};
        if (ByBillRow()) {
            fields.BillId = "bill.Bill_id";
            fields.BillNumber = "bill.Bill_tid";
            fields.Day = "bill.Movement_Date";
            fields.Reference = "bill.R_ID";
            if (FCollected) {
                fields.CollectionDay = "CollectTEMP1.mm_Date";
                fields.CollectionBond = "CollectTEMP1.bn_id";
            }
        }
        return fields;
    }

    // The bills' own conditions: rights, dates, branch, parties, states and types.
    Sql BillConditions() const
    {
        Sql where = RightsConditions(FSession, {RowsOf::Bills});
        IdList states;
        for (int state = 0; state <= 3; ++state) {
            if (FValues.IsChecked("Cb_BillTaxType", state))
                states << state;
        }
        where += SqlIf(!states.isEmpty(), Sql("and bill.bill_vatstat in {}", states));
        const int transfer = FValues.Integer("cb_AccTransferStat");
        if (transfer != AnyTransfer)
            where += Sql("and ((bill_type.BType_autogeneratebn <> 'Y' and bill_type.BType_Has_Bond = 1 and "
                         "bill.Bill_Bonds_ID = 0) = {})",
                         int(transfer != Transferred));
        where += Branch.Read(FValues).Where("bill.bill_brid") + CostCentre.Read(FValues).Where("bill.cc_id");
        where += Clients.Read(FValues).Where("bill.Client_ID") + Dates.Read(FValues).Where("bill.Movement_Date");
        where += Delegate.Read(FValues).Where("bill.Del_id");
        where += ClientGroup.Read(FValues).Where("bill.Client_ID");
        where += BillTypes.Where(FValues, "bill.Bill_Type_ID");
        where += Note.Read(FValues).Where({"bill.Notes"});
        return where + Sql("and ({} or {})", FlagIsSet("bill_type.btype_usevat"), FlagIsSet("bill_type.btype_usettc"));
    }

    Sql ClassRights() const { return RightsConditions(FSession, {RowsOf::MaterialClasses}); }

    // The conditions on the lines themselves.
    Sql LineConditions() const
    {
        Sql where = RightsConditions(FSession, {RowsOf::BillLines});
        where += "and bill_detail.Process_Id = 0";
        where += SpecificationControls::WhereLine(FValues);
        where += Classes.Read(FValues).Where("bill_detail.Process_Material_ID");
        where += Materials.Read(FValues).Where("bill_detail.Process_Material_ID");
        if (const QString serial = FValues.Text("frm_Sn").trimmed(); !serial.isEmpty())
            where += Sql("and bill_detail.m_sn = {}", serial);
        where += Store.Read(FValues).WhereAny({"bill_detail.Store_From_ID", "bill_detail.Store_To_ID"});
        return where;
    }

    // The conditions on the materials of the lines and their classes.
    Sql MaterialConditions() const
    {
        Sql where = RightsConditions(FSession, {RowsOf::Materials}) + ClassRights();
        where += SpecificationControls::WhereCard(FValues);
        const int taxType = FValues.Integer("Cb_TaxType");
        where += SqlIf(taxType == 1, "and material.mat_usevatper = 'Y'");
        where += SqlIf(taxType == 2, "and material.mat_usevatper = 'N'");
        const Extended percent = FValues.Number("edt_VatVal");
        where += SqlIf(percent != 0, Sql("and material.mat_vatper = {}", percent));
        return where;
    }

    // The groups of the rows: those of the grouping chosen, and the VAT of the row where it is kept apart.
    QList<Sql> Groups(bool vatFields, const Sql& percent) const
    {
        QList<Sql> groups;
        groups << SqlIf(By(ByDirection), "BType_iO") << SqlIf(By(ByBillType), "Bill_Type_ID");
        if (vatFields)
            groups << Sql("bill_vatstat, mat_usevatper, {}, mat_usevat", percent);
        groups << SqlIf(ByBillRow(), "Bill_id") << SqlIf(By(ByMaterial), "Material_id")
               << SqlIf(By(ByClass), "Material_Class_ID");
        groups.removeIf([](const Sql& group) { return group.IsEmpty(); });
        return groups;
    }

    Sql GroupBy(bool vatFields, const Sql& percent) const
    {
        const QList<Sql> groups = Groups(vatFields, percent);
        return groups.isEmpty() ? Sql() : Sql("group by {}", Sql::Join(groups));
    }

    // The goods value and the VAT of a line are what its bill booked for it, after its share of the bill's discount,
    // addition and rounding, so that the VAT adds up to what the VAT accounts hold of the bills; sales count
    // positive. The lines are summed for each material first, so that each material and its class are read once
    // rather than once a line.
    Sql LineRows(const Sql& collection) const
    {
        const Sql cost = FSession.user->CorrectCostPricePrivilage();
        const Sql quantity = "(bill_detail.Amount + bill_detail.Mat_Gift) / units.Ut_Equal";
        RowFields line = BillFields("bill_type.BType_iO");
        Sql net = "bill_detail.bd_booknet", vat = "bill_detail.bd_bookvat", taxJoin;
        Sql ownNet = "bill_detail.bd_curnet", ownVat = "bill_detail.bd_curvat";
        if (TaxApart()) {
            // The save shares the tax of a bill out over its lines with the rest of what the bill charged; where the
            // tax has rows of its own, the last line that booked a share gives it back.
            const Sql last(R"(bill_detail.Bill_Detail_ID = (select max(shares.Bill_Detail_ID) from bill_detail shares
                                                             where shares.Bill_ID = bill.Bill_ID
                                                             and shares.bd_booknet <> 0) and {})",
                           FlagIsSet("bill_type.btype_usevat"));
            const auto less = [&](const Sql& share, const Sql& tax) {
                return Sql("({} - if({}, ifnull({}, 0) * bill.Cur_Equal, 0))", share, last, tax);
            };
            net = less(net, "add_tb.bill_taxVal");
            vat = less(vat, "add_tb.bill_taxvatval");
            // In the bill's own currency the tax stands as the bill stored it.
            const auto lessOwn = [&](const Sql& share, const Sql& tax) {
                return Sql("({} - if({}, ifnull({}, 0), 0))", share, last, tax);
            };
            ownNet = lessOwn(ownNet, "add_tb.bill_taxVal");
            ownVat = lessOwn(ownVat, "add_tb.bill_taxvatval");
            taxJoin = "left join add_tb on add_tb.bill_id = bill.Bill_ID";
        }
        line.GoodsValue = Sql("sum({} * bill_type.BType_iO * -1)", BookedNet(FSession, FCurrency, net, ownNet));
        line.Percent = "bill_detail.bd_vatper";
        line.Vat = Sql("sum({} * bill_type.BType_iO * -1)", BookedVat(FSession, FCurrency, vat, ownVat));
        if (ByBillRow())
            line.ClientName = Sql("ifnull({}, '')", Name("client.Client_Name", "client.Client_EName"));
        if (By(ByMaterial)) {
            line.Quantity = Sql("sum({} * bill_type.BType_iO * -1)", quantity);
            line.UnitName = "max(units.ut_name)";
            line.Price = Sql("max({})", TDc_Functions::RoundValSql(Value(cost), FPriceDigits));
        }
        QList<Sql> lineGroups;
        lineGroups << SqlIf(By(ByDirection), "bill_type.BType_iO") << SqlIf(By(ByBillType), "bill.Bill_Type_ID")
                   << "bill.bill_vatstat, bill_detail.bd_vatper" << SqlIf(ByBillRow(), "bill.Bill_id")
                   << "bill_detail.Process_Material_ID";
        lineGroups.removeIf([](const Sql& group) { return group.IsEmpty(); });
        Sql lines(R"(select {} as BType_iO, {} as BType_Name, {} as Mat_Val, {} as bd_vatper, {} as VatVal,
                            {} as Bill_Type_ID, {} as bill_vatstat, {} as Bill_id, {} as Bill_tid, {} as Movement_Date,
                            {} as R_ID, {} as Client_Name, {} as mm_Date, {} as bn_id, {} as Mat_Amount,
                            {} as ut_name, {} as Mat_SPrice, bill_detail.Process_Material_ID as line_material)",
                  line.Direction, line.TypeName, line.GoodsValue, line.Percent, line.Vat, line.Type, line.VatState,
                  line.BillId, line.BillNumber, line.Day, line.Reference, line.ClientName, line.CollectionDay,
                  line.CollectionBond, line.Quantity, line.UnitName, line.Price);
        lines += Sql(
            R"(from bill join bill_detail on bill_detail.Bill_ID = bill.Bill_ID
                        join units on units.Ut_Id = bill_detail.Unit_ID
                        join bill_type on bill_type.BType_ID = bill.Bill_Type_ID
                        {} {} {} {})",
            collection, SqlIf(ByBillRow(), JoinBillClient(FSession)), FCurrency.Join("bill.Movement_Date"), taxJoin);
        lines += "where bill_type.BType_ID <> -5" + BillConditions() + LineConditions();
        lines += Sql("group by {}", Sql::Join(lineGroups));

        RowFields fields{.Direction = "line_sums.BType_iO",
                         .TypeName = "line_sums.BType_Name",
                         .GoodsValue = "sum(line_sums.Mat_Val)",
                         .Percent = "line_sums.bd_vatper",
                         .Vat = "sum(line_sums.VatVal)",
                         .OwnPercent = "material.mat_usevatper",
                         .Type = "line_sums.Bill_Type_ID",
                         .VatState = "line_sums.bill_vatstat",
                         .BillId = "line_sums.Bill_id",
                         .BillNumber = "line_sums.Bill_tid",
                         .Day = "line_sums.Movement_Date",
                         .Reference = "line_sums.R_ID",
                         .ClientName = "line_sums.Client_Name",
                         .CollectionDay = "line_sums.mm_Date",
                         .CollectionBond = "line_sums.bn_id"};
        fields.UsesVat = "material.mat_usevat";
        if (By(ByMaterial)) {
            fields.MaterialName = Name("material.Material_aname", "material.Material_ename");
            fields.MaterialId = "material.Material_id";
            fields.MaterialCode = "material.Material_code";
            fields.Quantity = "round(sum(line_sums.Mat_Amount), 3)";
            fields.UnitName = "max(line_sums.ut_name)";
            fields.Price = "max(line_sums.Mat_SPrice)";
        }
        Sql classJoin;
        if (By(ByClass)) {
            // The class, or its ancestor at the level chosen.
            const int level = FValues.Flag("ch_enableclasstreelevel") ? FValues.Integer("Class_Level") : 0;
            const Sql classes = FSession.Functions->GetSpecificLevelOfFatherSQL(
                Tree::MaterialClasses, level, "Material_Class_Name", "Material_Class_EName");
            fields.ClassId = Sql("tbl_class.Material_Class_ID");
            fields.ClassName = Sql("tbl_class.Material_Class_Name");
            classJoin = Sql("join (select material_class.Material_Class_ID as class_id {} from material_class) "
                            "tbl_class on tbl_class.class_id = material.Material_Class_ID",
                            classes);
        }
        Sql select("select {}", fields.Select());
        select +=
            Sql(R"(from ({}) line_sums join material on material.Material_id = line_sums.line_material {} {})", lines,
                SqlIf(!ClassRights().IsEmpty(),
                      "join material_class on material_class.Material_Class_ID = material.Material_Class_ID"),
                classJoin);
        select += Sql("where true") + MaterialConditions();
        return select + GroupBy(true, "line_sums.bd_vatper");
    }

    // The tax of a bill as a whole, where the company charges VAT on it.
    Sql TaxRows(const Sql& collection) const
    {
        RowFields fields = BillFields("bill_type.BType_iO");
        fields.GoodsValue =
            Sql("sum({})", TDc_Functions::RoundValSql(Sql("bill_type.BType_iO * -1 * {}", Value("add_tb.bill_taxVal")),
                                                      FPriceDigits));
        fields.Percent = "add_tb.bill_taxvatper";
        fields.Vat =
            Sql("sum({})", TDc_Functions::RoundValSql(
                               Sql("{} * bill_type.BType_iO * -1", Value("add_tb.bill_taxvatval")), FPriceDigits + 2));
        if (By(ByMaterial)) {
            fields.MaterialName = Sql("{}", FSession.Text(3745_tag) + " VAT");
            fields.MaterialId = "-1";
            fields.Quantity = "sum(bill_type.BType_iO * -1)";
            fields.UnitName = "'---'";
            fields.Price = Sql("sum({})", TDc_Functions::RoundValSql(Value("add_tb.bill_taxVal"), FPriceDigits));
        }
        if (By(ByClass))
            fields.ClassId = "-1";
        Sql select("select {}", fields.Select());
        select += Sql(R"(from bill join add_tb on add_tb.bill_id = bill.bill_id
                         join bill_type on bill_type.BType_ID = bill.Bill_Type_ID {} {})",
                      collection, FCurrency.Join("bill.Movement_Date"));
        select += Sql("where {}", FlagIsSet("bill_type.btype_usevat")) + BillConditions();
        return select + GroupBy(true, "add_tb.bill_taxvatper");
    }

    // The VAT that vouchers post on the VAT accounts of the bill types, other than the bills' own vouchers. A posting
    // at no rate (a payment of the tax) has no goods value, and its VAT counts.
    void AddBondRows(ReportPlan& plan) const
    {
        const IdList accounts = FSession.Connection->SelectIds(
            "select distinct BType_vat_Acc from bill_type where BType_vat_Acc <> 0 order by 1");
        if (accounts.isEmpty())
            return;
        const int transfer = FValues.Integer("cb_AccTransferStat");
        LedgerFilter ledger{
            .Postings = {.Currency = FCurrency,
                         .Dates = Dates.Read(FValues),
                         .Branch = Branch.Read(FValues),
                         .State = transfer == Transferred ? PostedState::Posted
                                  : transfer == Pending   ? PostedState::Unposted
                                                          : PostedState::Any,
                         .Note = Note.Read(FValues),
                         .Conditions = TDc_Functions::AddAccResourceFilter({BondTypes.Read(FValues), {-1}}) +
                                       CostCentre.Read(FValues).Where("acc_moneymoves.MM_CC") +
                                       Delegate.Read(FValues).Where("acc_moneymoves.mm_delid")},
            .Accounts = accounts};
        plan.Table("BondsTEMP", GetTeacherBookReport(FSession, ledger));

        const Sql direction = "if(madean > 0, 1, -1)";
        RowFields fields = BillFields(direction);
        fields.TypeName = (By(ByBillType) || ByBillRow() || By(ByDirection)) ? Sql("bn_orginname") : Sql("''");
        fields.GoodsValue = "if(mm_vatper = 0, 0, (daen - madean) * ((100 / mm_vatper) + 1))";
        fields.Percent = "mm_vatper";
        fields.Vat = "(daen - madean)";
        fields.Type = "Bn_Type";
        fields.VatState = "0";
        fields.RecordType = 2;
        if (ByBillRow()) {
            fields.BillId = "Bn_ID";
            fields.BillNumber = "Bn_Origin";
            fields.Day = "mm_Date";
            fields.Reference = "Bill_RId";
            fields.CollectionDay = "null";
            fields.CollectionBond = "0";
        }
        if (By(ByMaterial))
            fields.MaterialId = "-2";
        if (By(ByClass))
            fields.ClassId = "-1";
        plan.Execute(Sql("insert into VatRows_TEMP select {} from BondsTEMP", fields.Select()));
    }

    Sql FinalSelect(const QList<VatKind>& list) const
    {
        const bool kinds = By(KindColumns);
        const Sql label = Sql("if(bill_vatstat = 0, if(bd_vatper = 0 and mat_usevat = 'N', {}, "
                              "if(mat_usevatper = 'Y', concat({}, '%'), {})), bill_vatstat)",
                              FSession.Text(4403_tag), Sql("trim(trailing '.' from trim(trailing '0' from bd_vatper))"),
                              FSession.Text(4404_tag));
        QList<Sql> items{"BType_iO, BType_Name",
                         Sql("{} as VatPer", label),
                         "bd_vatper",
                         "sum(Mat_Val) as Mat_Val, sum(VatVal) as VatVal, mat_usevatper, Bill_Type_ID, bill_vatstat",
                         "Bill_id, Bill_tid, Movement_Date, R_ID as r_id, Client_Name, recordtype, mm_Date, bn_id",
                         "Mat_NAme, Mat_Code, Material_id, sum(Mat_Amount) as Mat_Amount, ut_name as Ut_Name",
                         "Mat_SPrice, Material_Class_Name, Material_Class_ID, mat_usevat"};
        if (kinds) {
            for (int i = 0; i < list.size(); ++i) {
                const Sql field = list[i].GoodsValue ? Sql("Mat_Val") : Sql("VatVal");
                const Identifier name(KindField(i));
                items << (list[i].Condition.IsEmpty()
                              ? Sql("sum({}) as {}", field, name)
                              : Sql("sum(if({}, {}, 0)) as {}", list[i].Condition, field, name));
            }
        }
        // Without the kind columns each row is of one rate, so that its rate is one to show.
        const QList<Sql> groups = QList<Sql>{"recordtype"} + Groups(!kinds, "bd_vatper");
        QList<Sql> order;
        order << SqlIf(ByBillRow() && FCollected, "mm_Date, bn_id") << SqlIf(ByBillRow(), "Bill_tid, Movement_Date");
        order << "mat_usevatper, bd_vatper" << SqlIf(By(ByMaterial), "Material_id")
              << SqlIf(By(ByClass), "Material_Class_ID");
        order << "if(mat_usevat = 'N', -1, if(bill_vatstat = 0, 1000, bill_vatstat)), recordtype, Bill_id, "
                 "BType_iO, Bill_Type_ID, Material_id, Material_Class_ID, bd_vatper";
        order.removeIf([](const Sql& part) { return part.IsEmpty(); });
        return Sql("select {} from VatRows_TEMP group by {} order by {}", Sql::Join(items), Sql::Join(groups),
                   Sql::Join(order));
    }

    const ReportValues& FValues;
    Tu_session& FSession;
    const ReportCurrency FCurrency;
    const int FPriceDigits;
    bool FCollected = false;
};

ReportPlan Plan(const ReportValues& values)
{
    return VatStatement(values).Plan();
}

}  // namespace

ReportUnit VatStatReport()
{
    return {.Id = 542, .Name = 2014_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
