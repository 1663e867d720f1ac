// Every report of the registry, run by a clerk of few rights with each of its controls set by hand to what the clerk
// may not see. One report alone: --gtest_filter='*/539'
//
// The clerk works in branch North, which holds the whole test ledger and the restaurant, and may see its stores,
// classes, accounts and the one open cost centre, but neither costs nor balances. What he may not see is named "Secret
// ...":
//   - whole documents: a sale and a receipt of branch South, a sale of a bill type that North does not use, a
//     voucher between two accounts that he may not see, in a cost centre that he may not see, a budget line of South,
//     and loyalty points of South and of a client that he may not see. Once they are written, every report shows him
//     exactly what it showed before;
//   - lines: sales of North whose lines come from a store, or are of a class, that he may not see, a sale from his
//     store to a client that he may not see, and budget lines of an account and of a cost centre that he may not see.
//     No report names that store, class, material, client, account or cost centre to him.
// The hidden sales fall due by payment conditions, carry notes, serial numbers, expiry dates and a meal made by recipe,
// and beside them are a paper note of South and bills of the point of sale of both kinds, with rows of its logs. The
// dashboard's sections are swept with the same clerk: what he may not see changes none of them, and each shows what its
// report shows him.
#include "accounts/vouchers/Postings.h"
#include "accounts/vouchers/VoucherOrigin.h"
#include "catalogue/stock/prices/PriceTypes.h"
#include "dashboard/Dashboard.h"
#include "reports/pos/PosLog.h"
#include "reports/pos/RestaurantLog.h"
#include "support/Bills.h"
#include "support/ReportRun.h"
#include "support/RestaurantLedger.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace testing;

namespace {

constexpr int ShowCostPrices = 448;
constexpr int ShowBalances = 371;

// The reports for which the ledger holds nothing: device routes, delivery bills and visits.
const IdList WithoutRows = {780, 870, 475};

// Figures that hold the whole company's by design, on a setting of a report (any, without a control):
//   - the client search shows a client's loyalty points of every branch, as a bill does when he spends them;
//   - the valuation at the actual average cost takes the one cost of the material, which every movement changes.
struct WholeFigure
{
    int Report;
    QString Control;
    QVariant Value;
    QStringList Fields;
};
const QList<WholeFigure> WholeFigures = {{186, {}, {}, {"ClientPoints"}},
                                         {10, "Frm_PrType1", PriceKind::ActualAverage, {"ItemsPr", "Mat_Amount"}}};

// The ledger of the sweeps, set up for one report (0: none).
class RightsLedger : public RestaurantLedger
{
protected:
    explicit RightsLedger(int report) : Report(report)
    {
        AddTargetsAndOrders();
        if (Report == 542)  // the VAT statement reads the bills of types that charge VAT
            Db.Execute("update bill_type set btype_usevat = 'Y'");
        Db.Execute(Sql("update bill set bill_brid = {}; update acc_bonds set bond_brid = {}; "
                       "update paper_note set pn_brid = {}; update section set sec_brid = {}; "
                       "update client_points set cp_brid = {}",
                       North, North, North, North, North));
        // A budget line and loyalty points in the clerk's branch.
        Budget = company.Insert("acc_collation", "acol_name = 'Budget'");
        AddBudgetLine(Samir.Account, 0, North);
        AddPoints(Samir.Id, 3, North);
        const int open = company.AddCostCentre({.Name = "Open centre"});
        Clerk = company.AddUser({.Login = "clerk",
                                 .Denied = {ShowCostPrices, ShowBalances},
                                 .Branch = North,
                                 .Accounts = Db.SelectIds("select Acc_Id from acc_account"),
                                 .CostCentres = {open},
                                 .Classes = Db.SelectIds("select Material_Class_ID from material_class"),
                                 .Stores = Db.SelectIds("select Storage_ID from storage")});

        South = company.AddBranch({.Name = "Secret South"});
        SecretType = company.AddBillType({.Name = "Secret sale"});
        SecretStore = company.AddStore({.Name = "Secret store"});
        SecretClass = company.AddClass({.Name = "Secret class"});
        Saffron = company.AddMaterial({.Name = "Secret saffron", .Class = SecretClass, .SellPrice = 7});
        SecretClient = company.AddClient(
            {.Name = "Secret client",
             .Group = company.Insert("cust_group", "Group_Code = '8', Group_Name = 'Secret group'"),
             .Set = "Client_city = 'Secret city', Client_region = 'Secret region', Client_street = 'Secret street', "
                    "Client_country = 'Secret country'"});
        Db.Execute(Sql("update client_accs set Client_acc_Type = 'Secret kind' where Client_Id = {}", SecretClient.Id));
        SecretAccount = company.AddAccount({.Name = "Secret account"});
        SecretCentre = company.AddCostCentre({.Name = "Secret centre"});
        // A meal of half an oil, as a recipe.
        Meal =
            company.AddMaterial({.Name = "Secret meal", .Class = SecretClass, .SellPrice = 30, .Set = "is_pr = 'Y'"});
        company.Insert("process_details",
                       Sql("Process_ID = {}, Material_Id = {}, Material_Unit_ID = {}, Material_Ammount = 0.5", Meal.Id,
                           Oil.Id, Oil.Unit()));
        LoginAs(Clerk, North);
        // Nothing is in the secret store, and the sales from it go below zero.
        Answers = QList<bool>(9, true);
        if (Expiring()) {  // every material keeps the expiry dates of its lines
            Db.Execute("update material set Material_expired_Date = 'Y'");
            Db.Execute("update bill_detail set Expire_Date = '2024-03-15'");
        }
        if (Report == 482 || Report == 789) {
            LoginAsAdmin(North);
            TrackOilBySerial();
            Reprice(Oil, 11);
            LoginAs(Clerk, North);
        }
        if (Report == 695) {  // the ledger has no negative stock: Main has 76 oil
            LoginAsAdmin(North);
            SaveBill(15, Sale(Samir, Main, {Line(Oil, 80, 10)}));
            LoginAs(Clerk, North);
        }
    }

    void AddBudgetLine(int account, int centre, int branch)
    {
        company.Insert("acc_collation_det",
                       Sql("acold_acolid = {}, acold_accid = {}, acold_ccid = {}, acold_brid = {}, "
                           "acold_Mval = 100, acold_curid = 1",
                           Budget, account, NullIfZero(centre), branch));
    }

    void AddPoints(int client, int points, int branch)
    {
        company.Insert("client_points", Sql("Client_Id = {}, Point_Num = {}, cp_brid = {}, cp_date = '2024-03-10'",
                                            client, points, branch));
    }

    // The report of expiry dates, and the dashboard's section of them, ask one of every line.
    bool Expiring() const { return Report == 16 || Report == 0; }

    // With an expiry date where the expiry dates are read.
    LineSpec Line(const TestMaterial& material, double quantity, double price, int store = 0,
                  const QString& serial = {}) const
    {
        return {.Material = material,
                .Quantity = quantity,
                .Price = price,
                .Store = store,
                .Serial = serial,
                .Expiry = Expiring() ? DateTime::FromDate(2024, 3, 15) : DateTime()};
    }

    // Falling due on the day given.
    static TestCompany::Bill Due(TestCompany::Bill bill, int day)
    {
        bill->PaymentCondition->SetPaymentConditionVal({.pc_count = 1});
        bill->PaymentCondition->MaturityDate = March(day);
        return bill;
    }

    // A bill of the point of sale Front, with a row of each of its logs on the material.
    void Serve(int branch, const QList<LineSpec>& lines, const TestMaterial& material)
    {
        const ServedBill bill =
            Pos.Serve({.Lines = lines, .Opened = At(18), .PointOfSale = Front, .Branch = branch, .Delegate = Ali});
        Pos.Log(bill, RestaurantEntry{.Action = RestaurantAction::ItemDeleted,
                                      .Material = material,
                                      .Quantity = 1,
                                      .Old = 700,
                                      .At = At(18, 5)});
        Pos.Log(bill, PosEntry{.Action = PosAction::PriceChanged,
                               .PointOfSale = Front,
                               .Subject = material,
                               .Old = 800,
                               .New = 700,
                               .At = At(18, 6)});
    }

    // The controls that a report needs set before it has any rows.
    ControlValues Subject() const
    {
        switch (Report) {
        case 33:  // the accounts that the stock and the analysis go to; each run remembers them, and the layout
            return {{"Cb_BalanceStyle", 1},
                    {"frm_lastperEmpAcc", 0},
                    {"frm_lastpermotAcc", Template::Stock},
                    {"Frm_asset", Template::Assets},
                    {"frm_shortasset", Template::CurrentAssets},
                    {"frm_Liabilities", 30},
                    {"frm_shortLiabilities", 34}};
        case 11:  // the ledger has no negative stock
            return {{"cb_status", 4}, {"edt_toval", 1000}};
        default:
            return RequiredAccounts(Report);
        }
    }

    // Documents that the clerk may not see at all.
    void WriteWholeSecrets()
    {
        LoginAsAdmin(South);
        const int south =
            SaveBill(16, Due(Sale(Samir, SecretStore, {Line(Oil, 1, 1000, 0, "2001"), Line(Meal, 1, 30)}), 18));
        Note("bill", Sql("Bill_ID = {}", south));
        Note("bill_detail", Sql("Bill_ID = {}", south));
        SaveReceipt(16, Samir, 1000);
        SaveCheque(16, Samir, 500, 18);
        Serve(South, {Line(Oil, 1, 700, SecretStore)}, Oil);
        LoginAsAdmin(North);
        auto bill = company.NewBill(SecretType, Samir, {Line(Oil, 1, 2000)});
        bill->SetStorId(SecretStore);
        SaveBill(17, Due(std::move(bill), 18));
        if (!CountsEveryBillOfHisTypes())
            WriteSaleOfSecrets();
        // Falling due in his branch, above his level, bill and voucher.
        const int above = SaveBill(17, Due(Sale(Samir, SecretStore, {Line(Oil, 1, 10)}), 19));
        Db.Execute(Sql("update bill set per_level = 9 where Bill_ID = {}; "
                       "update acc_bonds set per_level = 9 where Bn_Orgin2 = {} and Bn_OrginId = {}",
                       above, VoucherOrigin::Bill, above));
        SaveVoucher(17, Template::JournalEntry,
                    {{.FMM_Acc_Id = SecretClient.Account, .FMM_Val = 3000, .FMM_CC = SecretCentre},
                     {.FMM_Acc_Id = SecretAccount, .FMM_Val = -3000, .FMM_CC = SecretCentre}});
        AddPoints(Samir.Id, 5, South);
        AddPoints(SecretClient.Id, 7, North);
        AddBudgetLine(Samir.Account, 0, South);
        LoginAs(Clerk, North);
    }

    // Falling due in his branch, to a client, from a store and on a sales account that he may not see; at the
    // oil's cost, which the company's valuations take from every movement.
    void WriteSaleOfSecrets()
    {
        auto due = Sale(SecretClient, SecretStore, {Line(Oil, 1, 10)});
        due->Bill_Dean_Acc = SecretAccount;
        SaveBill(17, Due(std::move(due), 19));
    }

    // The missing numbers show no bill: there a bill of his branch and type holds its number whatever he may not see
    // of it, and so makes gaps of the numbers of South before it.
    bool CountsEveryBillOfHisTypes() const { return Report == 765; }

    // Documents of which the clerk may see some lines and not all of the bill: its other lines, or its client.
    void WriteSecretLines()
    {
        LoginAsAdmin(North);
        if (CountsEveryBillOfHisTypes())
            WriteSaleOfSecrets();
        const int fromSecretStore =
            SaveBill(18, Due(Sale(Samir, Main, {Line(Oil, 1, 4000, SecretStore, "Secret 2002")}), 18));
        const int ofSecretClass =
            SaveBill(19, Due(Sale(Samir, Main, {Line(Saffron, 1, 5000), Line(Oil, 1, 10), Line(Meal, 1, 30)}), 18));
        Note("bill_detail", Sql("Bill_ID = {}", fromSecretStore));
        Note("bill_detail",
             Sql("Bill_ID = {} and Process_Material_ID in {}", ofSecretClass, IdList{Saffron.Id, Meal.Id}));
        Serve(North, {Line(Saffron, 1, 800), Line(Oil, 1, 10, SecretStore, "Secret 2003")}, Saffron);
        // To a client that he may not see, from a store that he may; at the oil's cost.
        if (Report == 695)  // Main is below zero: the sale asks whether to go on
            Answers.append(true);
        SaveBill(19, Sale(SecretClient, Main, {Line(Oil, 1, 10)}));
        if (Report == 789)
            Reprice(Saffron, 6000);
        // Budget lines of an account and of a cost centre that he may not see.
        AddBudgetLine(SecretAccount, 0, North);
        AddBudgetLine(Samir.Account, SecretCentre, North);
        LoginAs(Clerk, North);
    }

    // Notes of bills or of their lines.
    void Note(const char* table, const Sql& rows)
    {
        const QString column = QString::fromLatin1(table) == "bill" ? "Notes" : "Acc_Notes";
        Db.Execute(Sql("update {} set {} = 'Secret note' where {}", Identifier(QString::fromLatin1(table)),
                       Identifier(column), rows));
    }

    TestCompany::Bill Sale(const TestClient& client, int store, const QList<LineSpec>& lines)
    {
        auto bill = company.NewSale(client, lines);
        bill->SetStorId(store);
        return bill;
    }

    // The settings of the form to run: the default one, each control set to each card that the clerk may not see, and
    // each choice of the form's lists and boxes.
    struct Setting
    {
        QString Control;  // empty: the form as it opens, without a period
        QVariant Value;
    };
    QList<Setting> Settings()
    {
        // With the clerk's own client too, so that the reports that need one have rows.
        const IdList secrets{Samir.Id,    Samir.Account, South,           SecretType,           SecretStore,
                             SecretClass, Saffron.Id,    SecretClient.Id, SecretClient.Account, SecretCentre};
        QList<Setting> settings{{}};
        TBC_Report report(session, Report);
        report.get_param_search();
        for (const TJsonControl* control : report.json.Leaves()) {
            switch (control->ControlType) {
            case ControlKind::Frame:
            case ControlKind::MultiFrame:
            case ControlKind::Integer:
            case ControlKind::HiddenInteger:
                for (const int id : secrets)
                    settings.append({control->Controlname, id});
                break;
            case ControlKind::MultiCombo: {
                IdList all = secrets;
                for (const TControlItem& item : control->Items)
                    all.Add(item.ItemValue);
                settings.append({control->Controlname, all.ToText()});
                break;
            }
            // The other ways of a report: each choice of a list and each box turned the other way.
            case ControlKind::Combo:
                for (const TControlItem& item : control->Items)
                    settings.append({control->Controlname, item.ItemValue});
                break;
            case ControlKind::CheckBox:
            case ControlKind::HiddenBoolean:
                settings.append({control->Controlname, !control->GetBoolVal()});
                break;
            default:
                break;
            }
        }
        return settings;
    }

    QJsonObject Run(const Setting& setting)
    {
        TBC_Report report(session, Report);
        report.get_param_search();
        SetControls(report.json, Subject());
        // No period nor hours, so that the whole ledger is in view.
        for (TJsonControl* control : report.json.Leaves())
            if (control->ControlType == ControlKind::Date || control->ControlType == ControlKind::Time)
                control->SetValue(0);
        // A report that refuses to run without a supplier gets the clerk's own client.
        if (Report == 760)
            report.json.GetControl("Frm_Client")->SetValue(Samir.Id);
        if (!setting.Control.isEmpty()) {
            TJsonControl& control = *report.json.GetControl(setting.Control);
            if (control.ControlType == ControlKind::MultiFrame)
                control.SetMultiSelectVal(setting.Value.toString());
            control.SetValue(setting.Value);
        }
        QJsonObject result;
        EXPECT_TRUE(report.DoSearch(&result));
        return result;
    }

    QList<QJsonObject> RunAll(const QList<Setting>& settings)
    {
        QList<QJsonObject> results;
        for (const Setting& setting : settings)
            results << Run(setting);
        return results;
    }

    static std::string Trace(const Setting& setting)
    {
        return setting.Control.isEmpty() ? "the default form"
                                         : (setting.Control + " = " + setting.Value.toString()).toStdString();
    }

    // The result without the figures that are whole by design.
    QJsonObject Comparable(const QJsonObject& result, const Setting& setting) const
    {
        QStringList whole;
        for (const WholeFigure& figure : WholeFigures) {
            if (figure.Report == Report &&
                (figure.Control.isEmpty() || (figure.Control.compare(setting.Control, Qt::CaseInsensitive) == 0 &&
                                              figure.Value.toString() == setting.Value.toString())))
                whole << figure.Fields;
        }
        QJsonArray rows;
        for (const QJsonValue& row : result["DATA"].toArray()) {
            QJsonObject kept = row.toObject();
            for (const QString& field : whole)
                kept.remove(field);
            rows.append(kept);
        }
        QJsonObject comparable = result;
        comparable["DATA"] = rows;
        if (!whole.isEmpty())
            comparable.remove("totals");
        return comparable;
    }

    static QByteArray Rows(const QJsonObject& result)
    {
        return QJsonDocument(QJsonObject{{"DATA", result["DATA"]}, {"totals", result["totals"]}})
            .toJson(QJsonDocument::Compact);
    }

    // The rows and totals of `after` that `before` lacks.
    static std::string Beyond(const QJsonObject& after, const QJsonObject& before)
    {
        QStringList seen;
        for (const QJsonValue& row : before["DATA"].toArray())
            seen << QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact);
        QStringList beyond;
        for (const QJsonValue& row : after["DATA"].toArray()) {
            const QString text = QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact);
            if (!seen.contains(text))
                beyond << text;
        }
        if (after["totals"] != before["totals"])
            beyond << "totals " + QJsonDocument(after["totals"].toArray()).toJson(QJsonDocument::Compact);
        return beyond.join(u'\n').toStdString();
    }

    // The rows and totals that hold `text`.
    static std::string Holding(const QJsonObject& result, const QString& text)
    {
        QStringList holding;
        for (const QJsonValue& row : result["DATA"].toArray()) {
            const QString written = QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact);
            if (written.contains(text))
                holding << written;
        }
        if (const QString totals = QJsonDocument(result["totals"].toArray()).toJson(QJsonDocument::Compact);
            totals.contains(text))
            holding << "totals " + totals;
        return holding.join(u'\n').toStdString();
    }

    int South = 0, Clerk = 0;
    int SecretType = 0, SecretStore = 0, SecretClass = 0, SecretCentre = 0, SecretAccount = 0, Budget = 0;
    TestMaterial Saffron{}, Meal{};
    TestClient SecretClient{};
    const int Report;
};

class ReportRightsSweep : public WithParamInterface<int>, public RightsLedger
{
protected:
    ReportRightsSweep() : RightsLedger(GetParam()) {}
};

TEST_P(ReportRightsSweep, TheClerkSeesNothingBeyondHisRights)
{
    const QList<Setting> settings = Settings();
    const QList<QJsonObject> before = RunAll(settings);
    const bool rows =
        std::ranges::any_of(before, [](const QJsonObject& result) { return !result["DATA"].toArray().isEmpty(); });
    EXPECT_EQ(rows, !WithoutRows.contains(GetParam())) << "the clerk sees no row on any setting, so this proves little";

    WriteWholeSecrets();
    const QList<QJsonObject> whole = RunAll(settings);
    WriteSecretLines();
    const QList<QJsonObject> lines = RunAll(settings);

    for (qsizetype at = 0; at < settings.size(); ++at) {
        SCOPED_TRACE(Trace(settings[at]));
        const QJsonObject was = Comparable(before[at], settings[at]), is = Comparable(whole[at], settings[at]);
        EXPECT_TRUE(Rows(is) == Rows(was)) << "documents that he may not see changed what he sees:\n"
                                           << Beyond(is, was) << "\nin place of:\n"
                                           << Beyond(was, is);
        EXPECT_FALSE(Rows(lines[at]).contains("Secret")) << Holding(lines[at], "Secret");
    }
}

INSTANTIATE_TEST_SUITE_P(Every, ReportRightsSweep, ValuesIn(RegistryReportIds()), PrintToStringParamName());

// A line of a bill from a store that the clerk may see, to a client whom he may not: the line stays, with its quantity
// and value, and only the client is left out.
class LineOfHiddenClient : public WithParamInterface<int>, public RightsLedger
{
protected:
    LineOfHiddenClient() : RightsLedger(GetParam()) {}
};

TEST_P(LineOfHiddenClient, IsListedWithoutTheClient)
{
    const QJsonArray before = Run({})["DATA"].toArray();
    LoginAsAdmin(North);
    SaveBill(19, Sale(SecretClient, Main, {Line(Oil, 7, 10)}));
    LoginAs(Clerk, North);
    const QJsonObject after = Run({});
    EXPECT_GT(after["DATA"].toArray().size(), before.size()) << Rows(after).toStdString();
    EXPECT_FALSE(Rows(after).contains("Secret")) << Holding(after, "Secret");
}

INSTANTIATE_TEST_SUITE_P(Reports, LineOfHiddenClient, Values(14, 25, 26, 201), PrintToStringParamName());

// Every filter of every report, given a card that the clerk may not see, selects nothing: he is shown what a card that
// is not there shows him, by name and by figure. The hidden cards have ids that no other card of any kind has, so that
// each frame is given each of them whatever it chooses. Beside each are documents of his branch that he may see but
// for that card:
//   - sales from his store Main: to a hidden client, the only one of her client group; of a material of a hidden
//     class; by a delegate of South; in a hidden cost centre; and of rice, whose supplier is the hidden client;
//   - a sale to Samir from a hidden store, and a voucher between Samir and a hidden account.
class HiddenCardFilter : public WithParamInterface<int>, public RightsLedger
{
protected:
    HiddenCardFilter() : RightsLedger(GetParam())
    {
        const auto from = [&](const char* table, int id) {
            Db.Execute(Sql("alter table {} auto_increment = {}", Identifier(QString::fromLatin1(table)), id));
        };
        from("storage", 9100);
        from("material_class", 9200);
        from("material", 9300);
        from("client", 9400);
        from("acc_account", 9500);
        from("acc_costcenter", 9600);
        from("delegate", 9700);
        from("cust_group", 9800);
        const int group = company.Insert("cust_group", "Group_Code = '9', Group_Name = 'Hidden group'");
        const TestClient client = company.AddClient({.Name = "Hidden client", .Group = group});
        const int account = company.AddAccount({.Name = "Hidden account"});
        const int store = company.AddStore({.Name = "Hidden store"});
        const int hiddenClass = company.AddClass({.Name = "Hidden class"});
        const TestMaterial material =
            company.AddMaterial({.Name = "Hidden cumin", .Class = hiddenClass, .SellPrice = 7});
        const int centre = company.AddCostCentre({.Name = "Hidden centre"});
        const int delegate = company.AddDelegate({.Name = "Hidden delegate", .Branch = South});
        Hidden = {store, hiddenClass, material.Id, client.Id, client.Account, account, centre, delegate, group};
        Db.Execute(Sql("update material set Material_SupId = {} where Material_id = {}", client.Id, Rice.Id));

        LoginAsAdmin(North);
        SaveBill(19, Sale(client, Main, {Line(Oil, 1, 10)}));
        SaveBill(19, Sale(Samir, store, {Line(Oil, 1, 10)}));
        SaveBill(19, Sale(Samir, Main, {Line(material, 1, 7), Line(Rice, 1, 4)}));
        auto byDelegate = Sale(Samir, Main, {Line(Oil, 1, 10)});
        byDelegate->SetDel_id(delegate);
        SaveBill(19, std::move(byDelegate));
        auto inCentre = Sale(Samir, Main, {Line(Oil, 1, 10)});
        inCentre->SetCC_ID(centre);
        SaveBill(19, std::move(inCentre));
        SaveVoucher(19, Template::JournalEntry, {{Samir.Account, 50}, {account, -50}});
        LoginAs(Clerk, North);
    }

    // The frames of the form, the multi-selection frames too.
    QStringList Frames()
    {
        TBC_Report report(session, Report);
        report.get_param_search();
        QStringList frames;
        for (const TJsonControl* control : report.json.Leaves())
            if (control->ControlType == ControlKind::Frame || control->ControlType == ControlKind::MultiFrame)
                frames << control->Controlname;
        return frames;
    }

    static constexpr int NoCard = 8999;
    IdList Hidden;
};

TEST_P(HiddenCardFilter, SelectsWhatNoCardSelects)
{
    for (const QString& frame : Frames()) {
        const QJsonObject none = Run({frame, NoCard});
        for (const int card : Hidden) {
            const Setting setting{frame, card};
            SCOPED_TRACE(Trace(setting));
            const QJsonObject shown = Run(setting);
            EXPECT_TRUE(Rows(shown) == Rows(none)) << "a hidden card selected:\n"
                                                   << Beyond(shown, none) << "\nin place of:\n"
                                                   << Beyond(none, shown);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Every, HiddenCardFilter, ValuesIn(RegistryReportIds()), PrintToStringParamName());

// A material whose supplier is a client that the clerk may not see is, to him, a material without a supplier: every
// report, in each way of its lists and groupings, shows him neither her name nor a row or figure of her own.
class HiddenSupplier : public WithParamInterface<int>, public RightsLedger
{
protected:
    HiddenSupplier() : RightsLedger(GetParam()) {}

    // The form as it opens, and each choice of its lists.
    QList<Setting> Ways()
    {
        QList<Setting> ways{{}};
        TBC_Report report(session, Report);
        report.get_param_search();
        for (const TJsonControl* control : report.json.Leaves()) {
            if (control->ControlType == ControlKind::Combo) {
                for (const TControlItem& item : control->Items)
                    ways.append({control->Controlname, item.ItemValue});
            } else if (control->ControlType == ControlKind::MultiCombo) {
                IdList all;
                for (const TControlItem& item : control->Items)
                    all.Add(item.ItemValue);
                ways.append({control->Controlname, all.ToText()});
            }
        }
        return ways;
    }
};

TEST_P(HiddenSupplier, IsToTheClerkNoSupplierAtAll)
{
    WriteSecretLines();
    const QList<Setting> ways = Ways();
    const QList<QJsonObject> without = RunAll(ways);
    Db.Execute(Sql("update material set Material_SupId = {} where Material_ID in {}", SecretClient.Id,
                   IdList{Oil.Id, Rice.Id}));
    const QList<QJsonObject> with = RunAll(ways);
    for (qsizetype at = 0; at < ways.size(); ++at) {
        SCOPED_TRACE(Trace(ways[at]));
        const QJsonObject was = Comparable(without[at], ways[at]), is = Comparable(with[at], ways[at]);
        EXPECT_TRUE(Rows(is) == Rows(was)) << Beyond(is, was) << "\nin place of:\n" << Beyond(was, is);
        EXPECT_FALSE(Rows(with[at]).contains("Secret")) << Holding(with[at], "Secret");
    }
}

INSTANTIATE_TEST_SUITE_P(Every, HiddenSupplier, ValuesIn(RegistryReportIds()), PrintToStringParamName());

// Every kind of section, with ids in its parameters of what the clerk may and may not see.
class DashboardRightsSweep : public RightsLedger
{
protected:
    DashboardRightsSweep() : RightsLedger(0) {}

    struct SectionRun
    {
        int FuncId;
        QString Params;
    };

    QList<SectionRun> Runs()
    {
        const auto ids = [](const QList<int>& list) { return "[" + IdList(list).ToText() + "]"; };
        const auto fatherOf = [&](int account) {
            return Db.RunSelect(Sql("select Acc_FatherAcc from acc_account where Acc_Id = {}", account), 0);
        };
        const QString accounts =
            ids({Samir.Account, fatherOf(Samir.Account), SecretAccount, SecretClient.Account, fatherOf(SecretAccount)});
        const QString clients = ids({Samir.Id, Huda.Id, SecretClient.Id});
        const QString centres = ids(Db.SelectIds("select CC_Id from acc_costcenter"));
        QList<SectionRun> runs{{0, "{}"}, {1, "{}"}, {2, "{}"}};
        for (const int id : {4, 5, 16})
            runs.append({id, QString(R"({"cur":1,"periodid":2,"ids":%1})").arg(accounts)});
        runs.append({6, QString(R"({"cur":1,"periodid":2,"ids":[],"inids":%1,"outids":%1})").arg(accounts)});
        for (const int id : {7, 8})
            runs.append({id, R"({"cur":1,"periodid":2,"ids":[]})"});
        for (const int id : {9, 10, 14})
            runs.append({id, R"({"periodid":2,"count":10})"});
        runs.append({11, QString(R"({"ids":%1,"colors":[]})").arg(accounts)});
        runs.append({12, QString(R"({"cur":1,"clients":%1,"groups":[]})").arg(clients)});
        runs.append({12, R"({"cur":1,"clients":[],"groups":[]})"});
        runs.append({13, R"({"cur":1,"vendors":[]})"});
        runs.append({15, QString(R"({"periodid":2,"ccs":%1})").arg(centres)});
        for (int id = 18; id <= 24; ++id)
            runs.append({id, R"({"periodid":2,"groupbydate":2})"});
        runs.append({21, QString(R"({"periodid":2,"groupbydate":2,"mats":%1,"classes":%2})")
                             .arg(ids({Oil.Id, Saffron.Id}), ids({Template::GeneralClass, SecretClass}))});
        for (const int store : {0, SecretStore})
            runs.append({25, QString(R"({"statustype":0,"fromval":0,"toval":0,"dayscount":0,"store":%1,"mats":[],)"
                                     R"("classes":[]})")
                                 .arg(store)});
        runs.append({26, R"({"classes":0,"store":0,"dayscount":30})"});
        runs.append({27, R"({"groups":0,"salesman":0,"periodid":0})"});
        runs.append({28, R"({"curid":1})"});
        for (const int account : {0, SecretClient.Account})
            runs.append({29, QString(R"({"duration":30,"accid":%1,"operationid":-1,"ids":[]})").arg(account)});
        runs.append({31, QString(R"({"periodid":2,"ids":%1})").arg(clients)});
        runs.append({32, R"({"duration":30,"mattype":0})"});
        return runs;
    }

    // What the section shows, and the script of its parameters.
    std::pair<QString, QString> Show(const SectionRun& run)
    {
        const auto section = TDC_section::create_sec_by_func_id(session, run.FuncId);
        section->set_user_func_params(run.Params);
        if (run.FuncId <= 2) {
            section->DoReport();
            return {section->TQTojson(), {}};
        }
        section->Do_new_Report();
        return {section->AsJson(), section->get_params_as_JSstring()};
    }

    QList<std::pair<QString, QString>> ShowAll(const QList<SectionRun>& runs)
    {
        QList<std::pair<QString, QString>> shown;
        for (const SectionRun& run : runs)
            shown << Show(run);
        return shown;
    }

    using Figures = std::map<std::string, double>;

    // Label and value of each bar, slice or row of what a section shows.
    static Figures Shown(const QString& json, const QString& name = {}, const QString& value = {})
    {
        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
        const QJsonArray rows = object[name.isEmpty() ? "data" : "DATA"].toArray();
        Figures figures;
        for (const QJsonValue& row : rows)
            figures[row[name.isEmpty() ? object["Name"].toString() : name].toVariant().toString().toStdString()] +=
                row[value.isEmpty() ? object["Value"].toString() : value].toVariant().toDouble();
        return figures;
    }

    struct Reading
    {
        QString Name;
        QString Value;
        int Sign = 1;
        bool WithUnnamed = false;  // else a row without a name is left out
        bool PositiveOnly = false;
    };

    Figures Report(int id, const ControlValues& values, const Reading& reading)
    {
        Figures figures;
        for (const QJsonValue& row : RunReport(session, id, values).Rows()) {
            if (!row["rowstyle"].toString().isEmpty())
                continue;  // of sums
            const QString label = row[reading.Name].toVariant().toString();
            if (!label.isEmpty() || reading.WithUnnamed)
                figures[label.toStdString()] += reading.Sign * row[reading.Value].toVariant().toDouble();
        }
        if (reading.PositiveOnly)
            std::erase_if(figures, [](const auto& figure) { return figure.second <= 0; });
        return figures;
    }
};

TEST_F(DashboardRightsSweep, TheClerkSeesInEachSectionWhatItsReportShowsAndNothingBeyondHisRights)
{
    const QList<SectionRun> runs = Runs();
    const auto before = ShowAll(runs);
    WriteWholeSecrets();
    const auto whole = ShowAll(runs);
    WriteSecretLines();
    const auto lines = ShowAll(runs);
    for (qsizetype at = 0; at < runs.size(); ++at) {
        SCOPED_TRACE(QString("%1 %2").arg(runs[at].FuncId).arg(runs[at].Params).toStdString());
        EXPECT_EQ(whole[at], before[at]) << "documents that he may not see changed what he sees";
        EXPECT_FALSE(lines[at].first.contains("Secret")) << lines[at].first.toStdString();
        EXPECT_FALSE(lines[at].second.contains("Secret")) << lines[at].second.toStdString();
    }

    const auto shown = [&](int funcId, const QString& params) { return Shown(Show({funcId, params}).first); };
    const Figures sales = Report(509, {{"ch_GroupBy", "5"}}, {.Name = "Client_Name", .Value = "netPrice"});
    EXPECT_FALSE(sales.empty());
    EXPECT_EQ(shown(9, R"({"periodid":2,"count":10})"), sales);
    EXPECT_EQ(shown(31, QString(R"({"periodid":2,"ids":[%1,%2,%3]})").arg(Samir.Id).arg(Huda.Id).arg(SecretClient.Id)),
              sales);
    const QString purchases = IdList{Template::PurchaseBill, Template::PurchaseReturnBill}.ToText();
    EXPECT_EQ(shown(10, R"({"periodid":2,"count":10})"),
              Report(509, {{"ch_GroupBy", "5"}, {"Frm_Bills", purchases}},
                     {.Name = "Client_Name", .Value = "netPrice", .Sign = -1, .PositiveOnly = true}));
    EXPECT_EQ(shown(21, R"({"periodid":2,"groupbydate":2})"),
              Report(509, {{"ch_GroupBy", "11"}}, {.Name = "del_Name", .Value = "netPrice", .WithUnnamed = true}));
    const Figures negative = Report(11, {{"cb_status", 2}}, {.Name = "Mat_NAme", .Value = "St_Amount"});
    EXPECT_EQ(Shown(Show({25, R"({"statustype":2,"fromval":0,"toval":0,"dayscount":0,"mats":[],"classes":[]})"}).first,
                    "Mat_NAme", "St_Amount"),
              negative);
    const Figures expiring = Report(16,
                                    {{"DFrom", QVariant::fromValue(session.Options->AccFileStartDate)},
                                     {"DTo", QVariant::fromValue(Today().AddDays(30))}},
                                    {.Name = "Mat_NAme", .Value = "St_Amount"});
    EXPECT_FALSE(expiring.empty());
    EXPECT_EQ(Shown(Show({26, R"({"classes":0,"store":0,"dayscount":30})"}).first, "Mat_NAme", "St_Amount"), expiring);
    Figures notes =
        Report(488, {{"DT_Tm", QVariant::fromValue(Today().AddDays(30))}}, {.Name = "pn_id", .Value = "pn_remainVal"});
    std::erase_if(notes, [](const auto& note) { return std::round(note.second * 1000) == 0; });
    EXPECT_EQ(Shown(Show({29, R"({"duration":30,"accid":0,"operationid":-1,"ids":[]})"}).first, "pn_id", "val"), notes);
    const auto due = Show({32, R"({"duration":30,"mattype":0})"}).first;
    EXPECT_EQ(Shown(due, "Client_Name", "remainval"),
              Report(524, {{"DTP_MatTo", QVariant::fromValue(Today().AddDays(30))}, {"Cb_PayType", 0}},
                     {.Name = "Client_Name", .Value = "remainval"}));
}

}  // namespace
