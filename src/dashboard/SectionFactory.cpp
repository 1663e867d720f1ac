// The factory of sections by function id, their names, and the pieces of output that the kinds share.
#include "core/QorvanConnection.h"
#include "dashboard/Sections.h"
#include "documents/queries/ReadRights.h"
#include "reports/BC_Report.h"
#include "reports/ReportResult.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"
#include "session/records/Periods.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Maker = std::function<std::unique_ptr<TDC_section>(Tu_session&)>;

template <class T>
Maker Make()
{
    return [](Tu_session& session) { return std::make_unique<T>(session); };
}

struct SectionKind
{
    int FuncId;
    SectionDisplay Display;
    const char* Chart;
    int NameTag;  // 0: none
    Maker Create;
};

const QList<SectionKind>& Kinds()
{
    using enum SectionDisplay;
    static const QList<SectionKind> kinds{
        {0, Chart, "", 0,
         [](Tu_session& session) {
             auto section = std::make_unique<TDC_CompSnapShot_RecInstall>(session);
             section->IsRec = false;
             return section;
         }},
        {1, Chart, "", 0,
         [](Tu_session& session) {
             auto section = std::make_unique<TDC_CompSnapShot_RecInstall>(session);
             section->IsRec = true;
             return section;
         }},
        {2, Chart, "", 0, Make<TDC_CompSnapShot_OrderAlert>()},
        {3, Grid, "", 0, Make<TDC_section>()},
        {4, Chart, "pie", 4786, Make<TDC_CompSnapShot_IncomeChart>()},
        {5, Chart, "pie", 4787, Make<TDC_CompSnapShot_ExpensecChart>()},
        {6, Chart, "column", 4788, Make<TDC_CompSnapShot_ExpensecIncomeCompChart>()},
        {7, Chart, "column", 4789, Make<TDC_CompSnapShot_IncomeCompLastYearChart>()},
        {8, Chart, "column", 4790, Make<TDC_CompSnapShot_ExpensesCompLastYearChart>()},
        {9, Chart, "bar", 2718, Make<TDC_CompSnapShot_BestClientsChart>()},
        {10, Chart, "bar", 2720, Make<TDC_CompSnapShot_BestVendorsChart>()},
        {11, Grid, "", 4793, Make<TDC_CompSnapShot_AccBalance>()},
        {12, Grid, "", 1618,
         [](Tu_session& session) { return std::make_unique<TDC_CompSnapShot_ClientsBalance>(session, false); }},
        {13, Grid, "", 4795,
         [](Tu_session& session) { return std::make_unique<TDC_CompSnapShot_ClientsBalance>(session, true); }},
        {14, Chart, "bar", 2391, Make<TDC_CompSnapShot_BestItemChart>()},
        {15, Chart, "bar", 4796, Make<TDC_CompSnapShot_CostCenterChart>()},
        {16, Chart, "bar", 4797, Make<TDC_CompSnapShot_GroupAccsChart>()},
        {18, Chart, "", 8116, Make<TDC_CompSnapShot_SalesStatistics>()},
        {19, Chart, "", 8122, Make<TDC_CompSnapShot_SalesStatistics>()},
        {20, Chart, "", 8117, Make<TDC_CompSnapShot_SalesStatistics>()},
        {21, Chart, "", 8118, Make<TDC_CompSnapShot_SalesStatistics>()},
        {22, Chart, "", 8119, Make<TDC_CompSnapShot_SalesStatistics>()},
        {23, Chart, "", 8120, Make<TDC_CompSnapShot_SalesStatistics>()},
        {24, Chart, "", 8121, Make<TDC_CompSnapShot_SalesStatistics>()},
        {25, Grid, "", 1884, Make<TDC_CompSnapShot_MatStatus>()},
        {26, Grid, "", 3179, Make<TDC_CompSnapShot_MatExpiration>()},
        {27, Grid, "", 8304, Make<TDC_CompSnapShot_ClientOverLimit>()},
        {28, Chart, "", 1672, Make<TDC_CompSnapShot_CurrencyHistoryChart>()},
        {29, Grid, "", 4798, Make<TDC_CompSnapShot_Securities>()},
        {30, Tile, "", 0, Make<TDC_CompSnapShot_RTD>()},
        {31, Chart, "pie", 1679, Make<TDC_CompSnapShot_CompareClients>()},
        {32, Grid, "", 1967, Make<TDC_CompSnapShot_Maturities>()},
    };
    return kinds;
}

const SectionKind* KindOf(int funcId)
{
    for (const SectionKind& kind : Kinds()) {
        if (kind.FuncId == funcId)
            return &kind;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<TDC_section> MakeSection(Tu_session& session, int funcId)
{
    const SectionKind* kind = KindOf(funcId);
    if (!kind)
        return nullptr;
    std::unique_ptr<TDC_section> section = kind->Create(session);
    section->user_snap_type = kind->Display;
    section->user_snap_chart_type = QString::fromLatin1(kind->Chart);
    return section;
}

QString SectionName(const Tu_session& session, const TDC_section& section)
{
    if (const auto* tiles = dynamic_cast<const TDC_CompSnapShot_RTD*>(&section)) {
        TBC_Report report(const_cast<Tu_session&>(session), tiles->rtdtypeid);
        return report.ReportName() + " - RTD";
    }
    const SectionKind* kind = KindOf(section.user_snap_funcid);
    return kind && kind->NameTag != 0 ? session.Text(Tag{kind->NameTag}) : QString();
}

namespace Sections {

DateRange PeriodDates(Tu_session& session, int periodId)
{
    DateTime from = session.Options->AccFileStartDate;
    DateTime to = Today();
    TDC_date(session).getdateval(periodId, from, to);
    return {.From = from, .To = to};
}

QString JsList(const QString& name, const QList<int>& ids, const std::function<QString(int)>& nameOf)
{
    QString text = QStringLiteral("sec_data.%1=[];").arg(name);
    for (int at = 0; at < ids.size(); ++at) {
        const QString entry = QStringLiteral("%1[%2]").arg(name).arg(at);
        text += QStringLiteral("sec_data.%1={};").arg(entry) + JsAssign(entry + ".id", qint64(ids[at]));
        if (nameOf)
            text += JsAssign(entry + ".name", nameOf(ids[at]));
    }
    return text;
}

namespace {

// What keeps the user to some rows of a table of cards; a table without rights of its own shows every row.
Sql RightsOf(const Tu_session& session, const QString& table)
{
    static const QHash<QString, RowsOf> cards{
        {"acc_account", RowsOf::Accounts}, {"client", RowsOf::Clients},
        {"storage", RowsOf::Stores},       {"acc_costcenter", RowsOf::CostCentres},
        {"material", RowsOf::Materials},   {"material_class", RowsOf::MaterialClasses},
        {"delegate", RowsOf::Delegates}};
    if (const auto kind = cards.constFind(table); kind != cards.constEnd())
        return RightsConditions(session, {*kind});
    if (table == "comp_branchs")
        return session.Functions->AddGeneralBranchCondtions();
    if (table == "paper_notetype")
        return session.Functions->AddBranshPn("paper_notetype.pnt_id");
    return {};
}

Sql RowOf(const Tu_session& session, const char* table, const char* idColumn, int id)
{
    const QString name = QString::fromLatin1(table);
    return Sql("from {} where {} = {}", Identifier(name), Identifier(QString::fromLatin1(idColumn)), id) +
           RightsOf(session, name);
}

}  // namespace

bool Visible(Tu_session& session, const char* table, const char* idColumn, int id)
{
    return session.Connection->CheckIfQueryHaveResult("select 1" + RowOf(session, table, idColumn, id));
}

QString NameOf(Tu_session& session, const char* table, const char* idColumn, SqlConstant arabic, SqlConstant latin,
               int id)
{
    const Sql name = session.NameColumn(Sql(arabic), Sql(latin));
    return session.Connection->RunSelect(Sql("select {}", name) + RowOf(session, table, idColumn, id), QString());
}

namespace {

ReportColumns WithRowStyle(const QString& key, const ReportColumns& columns)
{
    ReportColumns all{KeyColumn(key), TextColumn("rowstyle", QString("rowstyle")).Hidden().AtLevel(100).NoFilter()};
    for (const ReportColumn& column : columns)
        all << column.AtLevel(5).AtLeast(100);
    return all;
}

}  // namespace

QString GridJson(Tu_session& session, const QString& key, const ReportColumns& columns,
                 const std::function<void(QList<QJsonObject>& rows)>& fill)
{
    ReportResult result(session, WithRowStyle(key, columns));
    QList<QJsonObject> rows;
    fill(rows);
    for (const QJsonObject& row : rows)
        result.AddData() = row;
    return SafeJson(result.ToJson());
}

QString GridJson(Tu_session& session, const QString& key, const ReportColumns& columns, const TQuery& rows,
                 const QStringList& dayTexts)
{
    ReportResult result(session, WithRowStyle(key, columns));
    const auto days = [&](const Row& row, QJsonObject& written) {
        for (const QString& field : dayTexts)
            written[field] = session.Functions->Date2Str(row[field].AsDateTime());
    };
    if (rows.Active())
        result.QryRepToJsonByCol(rows, {.generalpro = days});
    return SafeJson(result.ToJson());
}

QJsonObject SalesAnalysis(Tu_session& session, int grouping, DateRange dates,
                          const std::function<void(TJsonHelper& form)>& set)
{
    constexpr int SalesAnalysisReport = 509;
    TBC_Report report(session, SalesAnalysisReport);
    report.get_param_search();
    TJsonHelper& form = report.json;
    form.SetControlValue("ch_GroupBy", QString::number(grouping));
    form.SetControlValue("DTP_From", dates.From);
    form.SetControlValue("DTP_To", dates.To);
    if (set)
        set(form);
    QJsonObject result;
    if (!report.DoSearch(&result))
        session.Refuse(SectionMissingCode, 9823_tag);
    return result;
}

void SetList(TJsonHelper& form, const char* name, const QList<int>& ids)
{
    if (TJsonControl* control = form.GetControl(name); control && !ids.isEmpty())
        control->SetMultiSelectVal(IdList(ids).ToText());
}

QString ColumnChartJson(const TDC_section& section, const QString& categoryField, int firstSeries)
{
    QJsonArray series;
    for (int field = firstSeries; section.Tq.Active() && field < section.Tq.FieldCount(); ++field)
        series << section.Tq.Fields[field].FieldName;
    const QJsonArray data = QJsonDocument::fromJson(section.TQTojson().toUtf8()).array();
    return SafeJson(
        QJsonObject{{"data", data}, {"Type", "columns"}, {"catfiels", categoryField}, {"seriesfields", series}});
}

}  // namespace Sections
