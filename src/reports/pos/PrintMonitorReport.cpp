#include "reports/pos/PrintMonitorReport.h"

#include "reports/controls/Filters.h"
#include "reports/controls/Lists.h"
#include "reports/controls/Lookups.h"
#include "session/BC_Usersession.h"
#include "session/Company.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/Periods.h"

#include <QJsonDocument>

namespace {

constexpr const char* StateList = "Cb_Printstat";
constexpr const char* FromTime = "Dtp_FrmTme";
constexpr const char* ToTime = "Dtp_Totime";
constexpr const char* BillNumber = "suiNumberEdit2";
constexpr auto User = Lookups::User;
constexpr auto Waiter = Lookups::Waiter;

// The values of Cb_Printstat, each a group of job states.
enum StateGroup
{
    AnyState = 0,
    Waiting = 1,  // 0 to 2
    Held = 2,     // 5
    Failed = 3,   // 3 and 4
};
constexpr int FailedWithError = 4;

void Form(ReportForm& form)
{
    form.Page("TabSheet1", 133_tag);
    form.OpenGroup("GroupBox1", GroupLayout::Box, 24_tag);
    form.Date("DTP_From", 25_tag, Today(), {.Level = 10});
    form.Date("DTP_To", 26_tag, Today(), {.Level = 10, .Enabled = false});
    form.List("frm_period", 130_tag, FillPeriodsList(form), {.Level = 10});
    form.CloseGroup();
    form.List(StateList, 2594_tag,
              form.Items({{181_tag, AnyState}, {7507_tag, Waiting}, {221_tag, Held}, {4052_tag, Failed}}, {Failed}));
    form.Time(FromTime, 5253_tag, Now().AddMinutes(-120), {.Level = 10});
    form.Time(ToTime, 812_tag, Now(), {.Level = 10, .Enabled = false});

    form.Page("PageAdvancedOptions", 189_tag);
    User.Add(form);
    Waiter.Add(form);
    form.Integer("Edt_Tbid", 184_tag);
    form.Integer(BillNumber, 176_tag, 0, {.Level = 5});
}

ReportColumns Columns(const ReportValues&)
{
    return {KeyColumn("info_print_uuid"),
            KeyColumn("info_print_billid"),
            KeyColumn("info_print_printstat"),
            TextColumn("printername", 2209_tag).AtLevel(5),
            TextColumn("name", 60_tag),
            TextColumn("tb_code", 1787_tag),
            TextColumn("bill_tid", 176_tag),
            DateColumn("info_print_adddt", 24_tag).Hidden(),
            TextColumn("info_print_addTime", 4465_tag).Hidden(),
            TextColumn("info_print_printdt", 3724_tag).Hidden(),
            TextColumn("info_print_except", 2594_tag).AtLevel(5)};
}

// The job's text holds "key":"value" pairs without blanks, and the user as "userid":5, with a comma after it.
Sql WhereJobHolds(const QString& pair)
{
    return Sql("and info_print.info_print_val like {}", QString("%" + pair + "%"));
}

Sql States(int group)
{
    switch (group) {
    case Waiting:
        return "and info_print.info_print_printstat <= 2";
    case Held:
        return "and info_print.info_print_printstat = 5";
    case Failed:
        return "and info_print.info_print_printstat in (3, 4)";
    default:
        return {};
    }
}

ReportPlan Plan(const ReportValues& values)
{
    Tu_session& session = values.Session;
    DateTime from = values.Date("DTP_From", Today());
    DateTime to = values.Date("DTP_To", Today());
    TBC_date::PeriodtoDate(session, values.Integer("frm_period", Period::None), from, to);

    ReportPlan plan;
    plan.Select = Sql(R"(
        select info_print_billid, info_print_val, date(info_print_adddt) as info_print_printdate,
               time(info_print_adddt) as info_print_printtime, info_print_except, info_print_uuid,
               info_print_printstat, info_print_printdt
        from account_m.info_print
        where info_print.info_print_compid = {})",
                      session.company->Comp_Id);
    plan.Select += DateRange{from.Date(), to.Date()}.Where("info_print.info_print_adddt");
    if (const DateTime time = values.Time(FromTime); !time.IsZero())
        plan.Select += Sql("and time(info_print.info_print_adddt) >= {}", TimeToSql(time));
    if (const DateTime time = values.Time(ToTime); !time.IsZero())
        plan.Select += Sql("and time(info_print.info_print_adddt) <= {}", TimeToSql(time));
    plan.Select += States(values.Integer(StateList));
    if (const int bill = values.Integer(BillNumber); bill > 0)
        plan.Select += WhereJobHolds(QString(R"("bill_tid":"%1")").arg(bill));
    if (const int table = values.Integer("Edt_Tbid"); table > 0)
        plan.Select += WhereJobHolds(QString(R"("tb_code":"%1")").arg(table));
    if (const int user = values.Integer(User.Name); user > 0)
        plan.Select += WhereJobHolds(QString(R"("userid":%1,)").arg(user));
    if (const int waiter = values.Integer(Waiter.Name); waiter > 0)
        plan.Select += Sql("and info_print.info_print_garsonid = {}", waiter);
    plan.Select += "order by info_print.info_print_id";

    // A job whose text is not an object shows its columns with empty values of the job. The jobs are listed even when
    // only the columns were asked for: the monitor is always shown whole.
    plan.Fill = [](ReportResult& result, const ReportRows& rows) {
        result.KeepRows();
        const TBc_Functions& functions = *result.Session.Functions;
        for (const Row& row : rows.Main) {
            const QJsonObject job = QJsonDocument::fromJson(row["info_print_val"].AsString().toUtf8()).object();
            const int state = row["info_print_printstat"].AsInteger();
            QJsonObject& written = result.AddData();
            written["info_print_uuid"] = row["info_print_uuid"].AsString();
            written["info_print_billid"] = row["info_print_billid"].AsInteger();
            written["info_print_printstat"] = state;
            for (const char* key : {"printername", "name", "tb_code", "bill_tid"})
                written[key] = job[key].toVariant().toString();
            written["info_print_adddt"] = row["info_print_printdate"].AsString();
            written["info_print_addTime"] = functions.Time2Str(row["info_print_printtime"].AsDateTime());
            written["info_print_printdt"] = row["info_print_printdt"].IsNull()
                                                ? QString()
                                                : functions.Time2Str(row["info_print_printdt"].AsDateTime());
            written["info_print_except"] = state == FailedWithError ? row["info_print_except"].AsString() : QString();
        }
    };
    return plan;
}

}  // namespace

ReportUnit PrintMonitorReport()
{
    return {.Id = 872, .Name = 9659_tag, .Form = Form, .Columns = Columns, .Plan = Plan};
}
