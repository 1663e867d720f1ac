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
//   - lines: sales of North whose lines come from a store, or are of a class, that he may not see, and budget lines of
//     an account and of a cost centre that he may not see. No report names that store, class, material, account or
//     cost centre to him.
#include "accounts/vouchers/Postings.h"
#include "catalogue/stock/prices/PriceTypes.h"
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

class ReportRightsSweep : public RestaurantLedger, public WithParamInterface<int>
{
protected:
    ReportRightsSweep()
    {
        AddTargetsAndOrders();
        if (GetParam() == 542)  // the VAT statement reads the bills of types that charge VAT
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
        SecretClient = company.AddClient({.Name = "Secret client"});
        SecretAccount = company.AddAccount({.Name = "Secret account"});
        SecretCentre = company.AddCostCentre({.Name = "Secret centre"});
        LoginAs(Clerk, North);
        // Nothing is in the secret store, and the sales from it go below zero.
        Answers = QList<bool>(8, true);
        if (GetParam() == 16) {  // every material keeps the expiry dates of its lines
            Db.Execute("update material set Material_expired_Date = 'Y'");
            Db.Execute("update bill_detail set Expire_Date = '2024-03-15'");
        }
        if (GetParam() == 482 || GetParam() == 789) {
            LoginAsAdmin(North);
            TrackOilBySerial();
            Reprice(Oil, 11);
            LoginAs(Clerk, North);
        }
        if (GetParam() == 695) {  // the ledger has no negative stock: Main has 76 oil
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

    // With an expiry date where the report of expiry dates runs, which asks one of every line then.
    LineSpec Line(const TestMaterial& material, double quantity, double price, int store = 0) const
    {
        return {.Material = material,
                .Quantity = quantity,
                .Price = price,
                .Store = store,
                .Expiry = GetParam() == 16 ? DateTime::FromDate(2024, 3, 15) : DateTime()};
    }

    // The controls that a report needs set before it has any rows.
    ControlValues Subject() const
    {
        switch (GetParam()) {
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
            return RequiredAccounts(GetParam());
        }
    }

    // Documents that the clerk may not see at all.
    void WriteWholeSecrets()
    {
        LoginAsAdmin(South);
        SaveBill(16, Sale(Samir, SecretStore, {Line(Oil, 1, 1000)}));
        SaveReceipt(16, Samir, 1000);
        LoginAsAdmin(North);
        auto bill = company.NewBill(SecretType, Samir, {Line(Oil, 1, 2000)});
        bill->SetStorId(SecretStore);
        SaveBill(17, std::move(bill));
        SaveVoucher(17, Template::JournalEntry,
                    {{.FMM_Acc_Id = SecretClient.Account, .FMM_Val = 3000, .FMM_CC = SecretCentre},
                     {.FMM_Acc_Id = SecretAccount, .FMM_Val = -3000, .FMM_CC = SecretCentre}});
        AddPoints(Samir.Id, 5, South);
        AddPoints(SecretClient.Id, 7, North);
        AddBudgetLine(Samir.Account, 0, South);
        LoginAs(Clerk, North);
    }

    // Documents of which the clerk may see the bill and not all of its lines.
    void WriteSecretLines()
    {
        LoginAsAdmin(North);
        SaveBill(18, Sale(Samir, Main, {Line(Oil, 1, 4000, SecretStore)}));
        SaveBill(19, Sale(Samir, Main, {Line(Saffron, 1, 5000), Line(Oil, 1, 10)}));
        if (GetParam() == 789)
            Reprice(Saffron, 6000);
        // Budget lines of an account and of a cost centre that he may not see.
        AddBudgetLine(SecretAccount, 0, North);
        AddBudgetLine(Samir.Account, SecretCentre, North);
        LoginAs(Clerk, North);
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
        TBC_Report report(session, GetParam());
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
        TBC_Report report(session, GetParam());
        report.get_param_search();
        SetControls(report.json, Subject());
        // No period nor hours, so that the whole ledger is in view.
        for (TJsonControl* control : report.json.Leaves())
            if (control->ControlType == ControlKind::Date || control->ControlType == ControlKind::Time)
                control->SetValue(0);
        // A report that refuses to run without a supplier gets the clerk's own client.
        if (GetParam() == 760)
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
            if (figure.Report == GetParam() &&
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
    TestMaterial Saffron{};
    TestClient SecretClient{};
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
                                           << Beyond(is, was);
        EXPECT_FALSE(Rows(lines[at]).contains("Secret")) << Holding(lines[at], "Secret");
    }
}

INSTANTIATE_TEST_SUITE_P(Every, ReportRightsSweep, ValuesIn(RegistryReportIds()), PrintToStringParamName());

}  // namespace
