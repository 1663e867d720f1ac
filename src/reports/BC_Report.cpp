#include "reports/BC_Report.h"

#include "core/sql/SqlThread.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

ReportColumns ColumnsOf(const ReportUnit* unit, const ReportValues& values)
{
    return unit && unit->Columns ? unit->Columns(values) : ReportColumns();
}

// What one run keeps from its start to its delivery.
struct PreparedRun
{
    ReportColumns Columns;
    ReportPlan Plan;
    std::exception_ptr Failure;
    std::optional<ReportRows> Rows;
};

void ShowError(const Tu_session& session, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        session.ErrorMsg(QString::fromUtf8(error.what()));
    }
}

void CopyValues(const TJsonControls& saved, const TJsonHelper& form)
{
    for (const auto& from : saved) {
        CopyValues(from->SubControls, form);
        TJsonControl* to = form.GetControl(from->Controlname);
        if (!to)
            continue;
        to->SetValue(from->value());
        to->SetStrVal(from->GetStrVal());
        to->ControlExtraInt1 = from->ControlExtraInt1;
        to->ControlExtraStr1 = from->ControlExtraStr1;
        to->visibleSpecial = from->visibleSpecial;
    }
}

}  // namespace

TBC_Report::TBC_Report(Tu_session& session, int reportId, ReportDetail detail)
    : SearchControlsLevel(detail.ControlsLevel), ColsLevel(detail.ColsLevel), FSession(session),
      FReportGuid(session.Functions->GetNewUuid())
{
    json.IncludeSpecialVisible = detail.IncludeSpecialVisible;
    SetUseAlias(false);
    SetReportId(reportId);
}

void TBC_Report::SetReportId(int id)
{
    const TQuery row = FSession.Connection->Query(Sql("select * from tbl_reports where rep_ref_id = {}", id));
    Repcaption = row["rep_caption"].AsInteger();
    const int type = row["rep_result_type"].AsInteger();
    ResType = type == RTGrid || type == RTTotal ? TResultType(type) : RTAll;
    FRepid = id;
    FUnit = FindReport(id);
    FDefinitions.reset();
}

QString TBC_Report::ReportName() const
{
    if (!FUnit)
        return {};
    return FUnit->OwnName ? FUnit->OwnName(FSession) : FSession.Text(FUnit->Name);
}

void TBC_Report::SetUseAlias(bool useAlias)
{
    FUseAlias = useAlias;
    FSession.Options->ReportsAddAlias = useAlias;
}

bool TBC_Report::HaveQryAllData() const
{
    return FUnit && FUnit->HaveQryAllData;
}

int TBC_Report::RepTypeToRepId(int reportType)
{
    static const IdList ids{10,  13,  26,  25,  28,  42,  488, 63,  289, 292, 509, 539, 540, 201, 704,
                            711, 712, 713, 714, 707, 708, 709, 710, 688, 733, 538, 534, 475, 685};
    return ids.value(reportType);
}

void TBC_Report::get_param_search(ReportFormOptions options)
{
    FDefinitions.reset();
    json.clear();
    if (FUnit && FUnit->Form) {
        ReportForm form(FSession, json, options.onevaluecontrols);
        FUnit->Form(form);
    }
    json.parse({}, options.SkipUnVisibleCreation, SearchControlsLevel);
}

void TBC_Report::LoadTemplate(int reportId, const QString& templateJson, bool skipUnVisibleCreation)
{
    TJsonHelper saved;
    saved.IncludeSpecialVisible = json.IncludeSpecialVisible;
    saved.parse(templateJson);
    SetReportId(reportId);
    get_param_search({.SkipUnVisibleCreation = skipUnVisibleCreation});
    for (int index = 0; index < saved.CatCount(); ++index)
        CopyValues(saved.GetCat(index)->Controls, json);
}

void TBC_Report::get_column_header()
{
    ColHeader = ReportResult(FSession, ColumnsOf(FUnit, {FSession, json})).HeaderToJson();
    ReportResult::FixColVisibilityByColLevel(ColHeader, ColsLevel);
}

bool TBC_Report::IsPermitted() const
{
    return FSession.user->Check_privileges(FRepid);
}

bool TBC_Report::DoSearch(QJsonObject* res, ReportSearch search)
{
    if (!FUnit || !IsPermitted())
        return false;
    // The rows of an older run must not arrive after these.
    TSQLThread::KillThread(FReportGuid, false);
    Run(res, search, false);
    return true;
}

void TBC_Report::Run(QJsonObject* res, const ReportSearch& search, bool oneValue)
{
    const auto prepared = std::make_shared<PreparedRun>();
    try {
        if (!FDefinitions)
            FDefinitions = std::make_shared<ReportDefinitions>();
        const ReportValues values(FSession, json, oneValue, FDefinitions);
        prepared->Columns = ColumnsOf(FUnit, values);
        prepared->Plan = FUnit->Plan(values);
    } catch (...) {
        prepared->Failure = std::current_exception();
    }

    QueryRun run{.RunThreaded = search.AUseThreadSearch && !FUnit->CallingThreadOnly,
                 .ThreadName = FReportGuid,
                 .OnError = search.OnError,
                 .OnEnd = search.AOnEndPro,
                 .IsSynced = true,
                 .Owner = &FRunOwner};
    run.Work = [prepared](TQuery& query) {
        if (prepared->Failure)
            std::rethrow_exception(prepared->Failure);
        prepared->Rows = prepared->Plan.Open(query.TConnection());
    };
    // The caller's callback may destroy the report object, so this does not capture it.
    run.OnResult = [&session = FSession, level = ColsLevel, prepared, res, search,
                    fillData = search.AFillData || FUnit->WritesEveryRow](TQuery&) {
        if (res) {
            ReportResult result(session, prepared->Columns, fillData);
            prepared->Plan.FillResult(result, *prepared->Rows);
            *res = result.ToJson();
        }
        if (search.AAfterExecutePro)
            search.AAfterExecutePro(*prepared->Rows);
        if (res)
            ReportResult::FixColVisibilityByColLevel(*res, level);
    };
    if (run.RunThreaded && !run.OnError)
        run.OnError = [&session = FSession](std::exception_ptr failure) { ShowError(session, failure); };
    FSession.Connection->CreateQuery().Open(std::move(run));
}

QString TBC_Report::DoSearchOneResult()
{
    if (!IsPermitted())
        return FSession.Text(3966_tag);
    // A figure that the user may not see is refused as the report is, not shown as 0.
    if (FUnit && !FUnit->OneValueTotal.isEmpty() &&
        ReportResult::Withheld(ColumnsOf(FUnit, {FSession, json, true}))
            .contains(FUnit->OneValueTotal, Qt::CaseInsensitive))
        return FSession.Text(3966_tag);
    QJsonObject result;
    if (FUnit && !FUnit->OneValueTotal.isEmpty())
        Run(&result, {.AFillData = false}, true);
    for (const QJsonValue& total : result.value("totals").toArray()) {
        if (total["controlname"] == FUnit->OneValueTotal)
            return total["val"].toString();
    }
    return QStringLiteral("0");
}

QString TBC_Report::GetExtractedRtdParams() const
{
    if (!FUnit || FUnit->TileParameters.isEmpty())
        return {};
    QJsonArray items;
    for (const TileParameter& parameter : FUnit->TileParameters) {
        items << QJsonObject{
            {"name", parameter.Control}, {"fname", parameter.Name}, {"value", parameter.IsDate ? "DateVal" : "IntVal"}};
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact));
}
