// Every report of the registry, run by a clerk of few rights with each of its controls set by hand to what the clerk
// may not see. One report alone: --gtest_filter='*/539'
//
// The clerk works in branch North, which holds the whole test ledger and the restaurant, and may see its stores,
// classes, accounts and the one open cost centre, but neither costs nor balances. What he may not see is named "Secret
// ...":
//   - whole documents: a sale and a receipt of branch South, a sale of a bill type that North does not use, and a
//     voucher between two accounts that he may not see, in a cost centre that he may not see. Once they are written,
//     every report shows him exactly what it showed before;
//   - lines: sales of North whose lines come from a store, or are of a class, that he may not see. No report names
//     that store, class or material to him.
#include "accounts/vouchers/Postings.h"
#include "support/Bills.h"
#include "support/RestaurantLedger.h"

#include <QJsonDocument>

using namespace testing;

namespace {

constexpr int ShowCostPrices = 448;
constexpr int ShowBalances = 371;

// The reports for which the ledger holds nothing: device routes, delivery bills and visits.
const IdList WithoutRows = {780, 870, 475};

class ReportRightsSweep : public RestaurantLedger, public WithParamInterface<int>
{
protected:
    ReportRightsSweep()
    {
        AddTargetsAndOrders();
        Db.Execute(Sql("update bill set bill_brid = {}; update acc_bonds set bond_brid = {}; "
                       "update paper_note set pn_brid = {}; update section set sec_brid = {}",
                       North, North, North, North));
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
    }

    // Documents that the clerk may not see at all.
    void WriteWholeSecrets()
    {
        LoginAsAdmin(South);
        SaveBill(16, Sale(Samir, SecretStore, {{Oil, 1, 1000}}));
        SaveReceipt(16, Samir, 1000);
        LoginAsAdmin(North);
        auto bill = company.NewBill(SecretType, Samir, {{Oil, 1, 2000}});
        bill->SetStorId(SecretStore);
        SaveBill(17, std::move(bill));
        SaveVoucher(17, Template::JournalEntry,
                    {{.FMM_Acc_Id = SecretClient.Account, .FMM_Val = 3000, .FMM_CC = SecretCentre},
                     {.FMM_Acc_Id = SecretAccount, .FMM_Val = -3000, .FMM_CC = SecretCentre}});
        LoginAs(Clerk, North);
    }

    // Documents of which the clerk may see the bill and not all of its lines.
    void WriteSecretLines()
    {
        LoginAsAdmin(North);
        SaveBill(18, Sale(Samir, Main, {{.Material = Oil, .Quantity = 1, .Price = 4000, .Store = SecretStore}}));
        SaveBill(19, Sale(Samir, Main, {{Saffron, 1, 5000}, {Oil, 1, 10}}));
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
        // No period nor hours, so that the whole ledger is in view.
        for (TJsonControl* control : report.json.Leaves())
            if (control->ControlType == ControlKind::Date || control->ControlType == ControlKind::Time)
                control->SetValue(0);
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
    int SecretType = 0, SecretStore = 0, SecretClass = 0, SecretCentre = 0, SecretAccount = 0;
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
        EXPECT_TRUE(Rows(whole[at]) == Rows(before[at])) << "documents that he may not see changed what he sees:\n"
                                                         << Beyond(whole[at], before[at]);
        EXPECT_FALSE(Rows(lines[at]).contains("Secret")) << Holding(lines[at], "Secret");
    }
}

INSTANTIATE_TEST_SUITE_P(Every, ReportRightsSweep, ValuesIn(RegistryReportIds()), PrintToStringParamName());

}  // namespace
