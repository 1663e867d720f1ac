#include "support/ReportRun.h"

#include "core/sql/SqlThread.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"
#include "support/CompanyDatabaseTest.h"

#include <gtest/gtest.h>

namespace {

QJsonObject EntryWith(const QJsonValue& array, const char* key, const QString& value)
{
    for (const QJsonValue& entry : array.toArray()) {
        if (entry[key] == value)
            return entry.toObject();
    }
    return {};
}

}  // namespace

QVariant Day(int year, int month, int day)
{
    return QVariant::fromValue(DateTime::FromDate(year, month, day));
}

QStringList ReportAnswer::Texts(const QString& field) const
{
    QStringList texts;
    for (const QJsonValue& row : Rows())
        texts << row[field].toVariant().toString();
    return texts;
}

QList<double> ReportAnswer::Numbers(const QString& field) const
{
    QList<double> numbers;
    for (const QJsonValue& row : Rows())
        numbers << row[field].toVariant().toDouble();
    return numbers;
}

QJsonObject ReportAnswer::Column(const QString& field) const
{
    return EntryWith(Document["columns"], "datafield", field);
}

std::optional<double> ReportAnswer::Total(const QString& name) const
{
    const QJsonObject total = EntryWith(Document["totals"], "controlname", name);
    return total.isEmpty() ? std::nullopt : std::optional(total["val"].toString().remove(u',').toDouble());
}

QString ReportAnswer::TotalCaption(const QString& name) const
{
    return EntryWith(Document["totals"], "controlname", name)["controlcaption"].toString();
}

void SetControls(TJsonHelper& form, const ControlValues& values)
{
    for (const auto& [name, value] : values) {
        TJsonControl* control = form.GetControl(name);
        if (!control)
            ADD_FAILURE() << "the form has no control " << name.toStdString();
        else if (control->ControlType == ControlKind::Frame && value.typeId() == QMetaType::QString)
            control->SetStrVal(value.toString());
        else
            control->SetValue(value);
    }
}

ReportAnswer RunReport(Tu_session& session, int reportId, const ControlValues& values)
{
    TBC_Report report(session, reportId);
    report.get_param_search();
    SetControls(report.json, values);
    ReportAnswer answer;
    report.DoSearch(&answer.Document);
    return answer;
}

QJsonObject RunReportThreaded(Tu_session& session, int reportId, const ControlValues& values)
{
    TBC_Report report(session, reportId);
    report.get_param_search();
    SetControls(report.json, values);
    QJsonObject result;
    const auto fail = [](std::exception_ptr error) { EXPECT_NO_THROW(std::rethrow_exception(error)); };
    EXPECT_TRUE(report.DoSearch(&result, {.AUseThreadSearch = true, .OnError = fail}));
    TSQLThread::WaitForThread(report.ReportGuid());
    return result;
}

ControlValues RequiredAccounts(int reportId)
{
    switch (reportId) {
    case 359:  // the income statement's sections
        return {{"frm_SellAcc", int(Template::Sales)},
                {"Frm_BuyAcc", int(Template::Purchases)},
                {"frm_FirstPeriodAcc", int(Template::Stock)},
                {"frm_otherexpence", int(Template::Expenses)},
                {"frm_costexps", 0},
                {"frm_otherIncome", 0}};
    case 361:  // the cash accounts of the cash flow
        return {{"MutilIncomeAccs", int(Template::Cash)}};
    default:
        return {};
    }
}

std::vector<int> RegistryReportIds()
{
    std::vector<int> ids;
    for (const ReportUnit& unit : AllReports())
        ids.push_back(unit.Id);
    return ids;
}
