// What holds for every report of the registry. One report alone: --gtest_filter='*/765'
#include "core/sql/SqlThread.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportTiles.h"
#include "reports/ReportUnit.h"
#include "session/AccountException.h"
#include "session/records/CustomFields.h"
#include "support/RestaurantLedger.h"

using namespace testing;

namespace {

const QString Hostile = R"(x'\") or sleep(9); drop table bill; -- %_{}`)";

// The reports for which the ledger has nothing to show, so that their columns go unchecked.
const IdList WithoutRows = {780};

class ReportSweep : public RestaurantLedger, public WithParamInterface<int>
{
protected:
    ReportSweep()
    {
        AddTargetsAndOrders();
        if (GetParam() == 542)  // the VAT statement reads the bills of types that charge VAT
            Db.Execute("update bill_type set btype_usevat = 'Y'");
        if (GetParam() == 16) {  // the ledger's oil keeps its expiry dates
            Db.Execute(Sql("update material set Material_expired_Date = 'Y' where Material_id = {}", Oil.Id));
            Db.Execute("update bill_detail set Expire_Date = '2024-03-15'");
        }
        if (GetParam() == 482)
            TrackOilBySerial();
        if (GetParam() == 789)
            Reprice(Oil, 11);
        company.AddCurrency({.Name = "Euro", .Rate = 3});  // each foreign currency has columns of its own
        const int collation = company.Insert("acc_collation", "acol_name = 'Budget'");
        company.Insert(
            "acc_collation_det",
            Sql("acold_acolid = {}, acold_accid = {}, acold_Mval = 100, acold_curid = 1", collation, Samir.Account));
    }

    // The controls that a report needs set before it has any rows.
    ControlValues Subject() const
    {
        switch (GetParam()) {
        case 63:
            return {{"Frame_Acc_Client", Samir.Id}};
        case 760:
            return {{"Frm_Client", Supplier.Id}};
        case 33:  // the accounts that the stock and the analysis go to
            return {{"frm_lastpermotAcc", Template::Stock},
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

    void AddCustomFields()
    {
        using namespace CustomCard;
        for (const int card : {Material, Client, Bill, Bond, MoneyMove, BillLine, PosBill, PosBillLine, PaperNote}) {
            for (const auto type : {CustomFieldType::Text, CustomFieldType::Date}) {
                company.Insert("custom_fields",
                               Sql("CustomFields_CardID = {}, CustomFields_Type = {}, CustomFields_Name = {}, "
                                   "CustomFields_FieldName = {}",
                                   card, type, QString("Own %1 %2").arg(card).arg(int(type)),
                                   QString("CustomField_%1").arg(int(type))));
            }
        }
        ASSERT_TRUE(SyncCustomFieldsColumns(session));
    }

    std::unique_ptr<TBC_Report> NewReport()
    {
        auto report = std::make_unique<TBC_Report>(session, GetParam());
        report->get_param_search();
        SetControls(report->json, Subject());
        return report;
    }

    QJsonObject Run(TBC_Report& report, bool threaded = false)
    {
        QJsonObject result;
        int ends = 0;
        const auto fail = [this](std::exception_ptr error) {
            if (FMayRefuse) {
                try {
                    std::rethrow_exception(error);
                } catch (const EAccountException&) {
                    return;  // the report's own check refused the text
                } catch (...) {
                }
            }
            EXPECT_NO_THROW(std::rethrow_exception(error));
        };
        EXPECT_TRUE(
            report.DoSearch(&result, {.AUseThreadSearch = threaded, .OnError = fail, .AOnEndPro = [&] { ++ends; }}));
        TSQLThread::WaitForThread(report.ReportGuid());
        EXPECT_EQ(ends, 1);
        NoteColumns(result);
        return result;
    }

    // Hostile text in a control that the report needs set may be refused.
    bool FMayRefuse = false;

    // Runs with one control changed, and then puts it back.
    void RunWith(TBC_Report& report, TJsonControl& control, const QVariant& value)
    {
        SCOPED_TRACE(control.Controlname.toStdString() + " = " + value.toString().toStdString());
        const QVariant before = control.value();
        control.SetValue(value);
        Run(report);
        control.SetValue(before);
    }

    void NoteColumns(const QJsonObject& result)
    {
        NoteHeadings(result);
        const QJsonArray rows = result["DATA"].toArray();
        if (rows.isEmpty())
            return;
        for (const QJsonValue& row : rows) {
            for (const QString& key : row.toObject().keys())
                Served << key;
        }
        for (const QJsonValue& column : result["columns"].toArray()) {
            if (column["canshow"].toBool() && !column["HIDDEN"].toBool())
                Shown << column["datafield"].toString();
        }
    }

    // Every tick box ticked and every item of each list chosen at once, and the final accounts to three levels in rows
    // and columns: the most columns, in both languages; the sweep goes on in Arabic.
    void RunWidest(TBC_Report& report)
    {
        SCOPED_TRACE("the widest form");
        const QString before = report.json.AsString(true);
        for (TJsonControl* control : report.json.Leaves()) {
            if (control->ControlType == ControlKind::CheckBox)
                control->SetValue(true);
            if (control->ControlType == ControlKind::MultiCombo)
                control->SetValue(OtherValues(*control).last());
        }
        for (const char* level : {"Edit_Level", "Edit_BrLevel"}) {
            if (TJsonControl* control = report.json.GetControl(level))
                control->SetValue(3);
        }
        const QSet<QString> shown = Shown;
        for (const char* language : {"en", "ar"}) {
            SCOPED_TRACE(language);
            session.SetLang_Code(language);
            Run(report);
        }
        Shown = shown;  // the ledger's chart is not deep enough to fill every level
        report.LoadTemplate(GetParam(), before);
    }

    // A column that the grid, its chooser or an export offers names what it holds, and no other column says the same.
    void NoteHeadings(const QJsonObject& result)
    {
        QHash<QString, QString> fields;
        for (const QJsonValue& column : result["columns"].toArray()) {
            if (!column["canshow"].toBool())
                continue;
            const QString heading = column["text"].toString().trimmed().toLower();
            const QString field = column["datafield"].toString();
            EXPECT_NE(heading, "") << field.toStdString() << " has no heading";
            const QString other = fields.value(heading);
            if (!other.isEmpty() && other.compare(field, Qt::CaseInsensitive) != 0)
                Doubled << QString("%1 = %2 = %3").arg(heading, other, field);
            fields.insert(heading, field);
        }
    }

    static QVariantList OtherValues(const TJsonControl& control)
    {
        QVariantList values;
        for (const TControlItem& item : control.Items)
            values << item.ItemValue;
        switch (control.ControlType) {
        case ControlKind::Combo:
            return values;
        case ControlKind::MultiCombo: {
            QStringList all;
            for (const QVariant& value : values)
                all << value.toString();
            return values << QString() << all.join(u',');
        }
        case ControlKind::CheckBox:
        case ControlKind::HiddenBoolean:
            return {!control.value().toBool()};
        case ControlKind::Date:
            return {0, Day(2024, 3, 4)};
        case ControlKind::Time:
            return {0.5};
        default:
            return {1};
        }
    }

    QSet<QString> Shown;
    QSet<QString> Served;
    QSet<QString> Doubled;
};

TEST_P(ReportSweep, TheDefaultFormAnswersAlikeOnEveryRunInBothLanguages)
{
    for (const char* language : {"ar", "en"}) {
        SCOPED_TRACE(language);
        session.SetLang_Code(language);
        const auto report = NewReport();
        EXPECT_NE(report->ReportName(), "");
        EXPECT_NE(report->Repcaption, 0) << "it has no row in tbl_reports";

        const QJsonObject first = Run(*report);
        EXPECT_TRUE(first.contains("columns"));
        EXPECT_TRUE(Run(*report) == first) << "the second run differs";
        EXPECT_TRUE(Run(*report, true) == first) << "the threaded run differs";
    }
    EXPECT_THAT(Doubled, IsEmpty()) << "two columns under one heading";
    EXPECT_EQ(std::ranges::count(AllReports(), GetParam(), &ReportUnit::Id), 1);
}

TEST_P(ReportSweep, EachControlWorksByItselfAndTheRowsServeTheColumns)
{
    AddCustomFields();
    const auto report = NewReport();
    Run(*report);
    for (TJsonControl* control : report->json.Leaves()) {
        EXPECT_EQ(report->json.GetControl(control->Controlname), control)
            << "two controls are named " << control->Controlname.toStdString();
        for (const QVariant& value : OtherValues(*control))
            RunWith(*report, *control, value);
    }

    RunWidest(*report);

    EXPECT_THAT(Shown - Served, IsEmpty()) << "columns that no row has";
    EXPECT_THAT(Doubled, IsEmpty()) << "two columns under one heading";
    EXPECT_EQ(Served.isEmpty(), WithoutRows.contains(GetParam())) << "no run had a row";
}

TEST_P(ReportSweep, HostileTextChangesNoStatement)
{
    const auto report = NewReport();
    for (TJsonControl* control : report->json.Leaves()) {
        if (control->value().typeId() == QMetaType::QString) {
            FMayRefuse = std::ranges::any_of(Subject(), [&](const auto& subject) {
                return subject.first.compare(control->Controlname, Qt::CaseInsensitive) == 0;
            });
            RunWith(*report, *control, Hostile);
            RunWith(*report, *control, "1," + Hostile);
            FMayRefuse = false;
        } else if (control->ControlType == ControlKind::Frame) {
            control->SetStrVal(Hostile);
            control->SetMultiSelectVal(Hostile);
        }
    }
    Run(*report);
    EXPECT_GT(company.Count("bill"), 0);
}

TEST_P(ReportSweep, RunsForAUserWithFewRightsAndNotWithoutItsPrivilege)
{
    const int branch = company.AddBranch({.Stores = {Van}, .Classes = {Template::GeneralClass}});
    LoginAs(company.AddUser({.Granted = IdList{GetParam()},
                             .Level = 0,
                             .Branch = branch,
                             .Accounts = {Samir.Account},
                             .Classes = {Template::GeneralClass},
                             .Stores = {Van}}));
    Run(*NewReport());

    LoginAs(company.AddUser({.Denied = {GetParam()}}));
    EXPECT_FALSE(NewReport()->DoSearch(nullptr));
}

TEST_P(ReportSweep, TheFormSurvivesTheWayToAServerAndIntoATile)
{
    const auto report = NewReport();
    const QJsonObject direct = Run(*report);
    const QString saved = report->json.AsString(true);

    const QString sent = TBC_RTD::ConvertToJSParams(session, GetParam(), saved);
    report->LoadTemplate(GetParam(), TBC_RTD::ConvertFromJSParams(session, GetParam(), sent));
    EXPECT_TRUE(Run(*report) == direct);

    const ReportUnit& unit = *FindReport(GetParam());
    for (const TileParameter& parameter : unit.TileParameters)
        EXPECT_TRUE(report->json.GetControl(parameter.Control)) << parameter.Control.toStdString();
    if (!unit.OneValueTotal.isEmpty()) {
        const std::optional<double> total = ReportAnswer{direct}.Total(unit.OneValueTotal);
        EXPECT_THAT(total, Optional(report->DoSearchOneResult().remove(u',').toDouble()));
    }
}

INSTANTIATE_TEST_SUITE_P(Every, ReportSweep, ValuesIn(RegistryReportIds()), PrintToStringParamName());

}  // namespace
