#include "reports/ReportTiles.h"

#include "reports/BC_Report.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportUnit.h"
#include "reports/ScriptParameters.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int NoSuchTile = 1290;
constexpr int NothingToRun = 1291;
constexpr int NameInUse = 1292;
constexpr int NameMissing = 1293;

QList<TileParameter> ExposedParameters(int reportId)
{
    const ReportUnit* unit = FindReport(reportId);
    return unit ? unit->TileParameters : QList<TileParameter>();
}

QJsonArray ParseProperties(QString text)
{
    const QJsonDocument plain = QJsonDocument::fromJson(text.toUtf8());
    return plain.isArray() ? plain.array() : QJsonDocument::fromJson(text.replace(u'\'', u'"').toUtf8()).array();
}

ReportDetail UsersDetail(const Tu_session& session)
{
    constexpr int ControlLevelOption = 4050;
    return {.ControlsLevel = StrToIntDef(session.Options->ReadUserOption(ControlLevelOption, {}), FullDetail)};
}

}  // namespace

void TBC_RTD::Clear()
{
    static_cast<TileRecord&>(*this) = {.RTD_UserId = RTD_UserId};
}

void TBC_RTD::Load(const Sql& condition)
{
    Clear();
    const TQuery row = FSession->Connection->Query(
        Sql("select * from tbl_rtd where rtd_user_id = {} and {} order by rtd_id desc limit 1", FSession->user->UserID,
            condition));
    if (row.IsEmpty())
        return;
    static_cast<TileRecord&>(*this) = {.RTD_ID = row["rtd_id"].AsInteger(),
                                       .RTD_UserId = row["rtd_user_id"].AsInteger(),
                                       .RTD_Name = row["rtd_name"].AsString(),
                                       .RTD_Type = row["rtp_type_id"].AsInteger(),
                                       .RTD_Params = row["rtd_params"].AsString(),
                                       .RTD_UUID = row["rtd_uuid"].AsString(),
                                       .RTD_Autorefresh = row["rtd_autorefresh"].AsInteger() == 1,
                                       .RTD_EXTRA = row["rtd_extra_info"].AsString()};
}

void TBC_RTD::LoadById(int id)
{
    Load(Sql("rtd_id = {}", id));
}

void TBC_RTD::LoadByUuid(const QString& uuid)
{
    Load(Sql("rtd_uuid = {}", QuotedSqlStr(uuid)));
}

void TBC_RTD::LoadLastElement()
{
    Load("true");
}

void TBC_RTD::LoadRTD(int id)
{
    LoadById(id);
    RequireId(NoSuchTile);
}

void TBC_RTD::LoadRTD(const QString& uuid)
{
    LoadByUuid(uuid);
    RequireId(NoSuchTile);
}

void TBC_RTD::RequireId(int errorCode) const
{
    if (RTD_ID == 0)
        FSession->Refuse(errorCode, 6388_tag);
}

Sql TBC_RTD::OwnRow() const
{
    return Sql("where rtd_id = {} and rtd_user_id = {}", RTD_ID, FSession->user->UserID);
}

void TBC_RTD::saverecord()
{
    Tconnection& connection = *FSession->Connection;
    const int user = FSession->user->UserID;
    if (RTD_Name.trimmed().isEmpty())
        FSession->Refuse(NameMissing, 2880_tag, 535_tag);
    if (connection.CheckIfQueryHaveResult(
            Sql("select 1 from tbl_rtd where rtd_user_id = {} and rtd_name = {} and rtd_id <> {}", user,
                QuotedSqlStr(RTD_Name), RTD_ID)))
        FSession->Refuse(NameInUse, FSession->Text(2899_tag) + u'-' + FSession->Text(535_tag));

    const Sql values("rtd_name = {}, rtp_type_id = {}, rtd_extra_info = {}, rtd_autorefresh = {}, rtd_params = {}",
                     QuotedSqlStr(RTD_Name), RTD_Type, QuotedSqlStr(RTD_EXTRA), int(RTD_Autorefresh),
                     QuotedSqlStr(RTD_Params));
    if (RTD_ID == 0)
        RTD_ID =
            connection.Insert(Sql("insert into tbl_rtd set rtd_uuid = uuid(), rtd_user_id = {}, {}", user, values));
    else if (connection.Execute(Sql("update tbl_rtd set {} {}", values, OwnRow())) == 0)
        FSession->Refuse(NoSuchTile, 6388_tag);
    RTD_UserId = user;
}

void TBC_RTD::deleterecord() const
{
    RequireId(NoSuchTile);
    deletertd(*FSession, RTD_ID);
}

void TBC_RTD::deletertd(Tu_session& session, int id)
{
    TBC_RTD tile(session);
    tile.RTD_ID = id;
    session.Connection->Execute("delete from tbl_rtd" + tile.OwnRow());
}

TileOwner TBC_RTD::GetRtdOwnerUserInfo(Tu_session& session, const QString& uuid)
{
    const TQuery row = session.Connection->Query(Sql(R"(select rtd_user_id, User_Name
                                                        from tbl_rtd
                                                        join user_permissions on User_Permissions_ID = rtd_user_id
                                                        where rtd_uuid = {})",
                                                     QuotedSqlStr(uuid)));
    return {row[0].AsInteger(), row[1].AsString()};
}

QString TBC_RTD::RtdTypeName() const
{
    static const QHash<int, Tag> names{{10, 1391_tag}, {13, 1841_tag}, {25, 6_tag}, {488, 1928_tag}, {509, 1895_tag}};
    return names.contains(RTD_Type) ? FSession->Text(names[RTD_Type]) : QString();
}

QString TBC_RTD::ExecuteRtd() const
{
    RequireId(NothingToRun);
    TBC_Report report(*FSession, RTD_Type);
    report.LoadTemplate(RTD_Type, RTD_Params);
    return report.DoSearchOneResult();
}

QString TBC_RTD::RTD_Extraxted_properties() const
{
    TJsonHelper form;
    form.parse(RTD_Params);
    QStringList entries;
    for (const TileParameter& parameter : ExposedParameters(RTD_Type)) {
        const QVariant value = form.GetControlValue(parameter.Control);
        if (!value.isValid())
            continue;
        entries << QStringLiteral("{'prop':'%1','value':'%2'}")
                       .arg(parameter.Name, parameter.IsDate ? FSession->Functions->Date2Str(value.value<DateTime>())
                                                             : QString::number(value.toInt()));
    }
    return u'[' + entries.join(u',') + u']';
}

void TBC_RTD::SetRTD_Extraxted_properties(const QString& properties)
{
    TJsonHelper form;
    form.parse(RTD_Params);
    QHash<QString, TileParameter> byName;
    for (const TileParameter& parameter : ExposedParameters(RTD_Type))
        byName[parameter.Name] = parameter;

    bool changed = false;
    for (const QJsonValue& property : ParseProperties(properties)) {
        const TileParameter parameter = byName.value(property["prop"].toString());
        TJsonControl* control = parameter.Control.isEmpty() ? nullptr : form.GetControl(parameter.Control);
        if (!control)
            continue;
        const QString text = property["value"].toVariant().toString();
        if (parameter.IsDate)
            control->SetValue(text.isEmpty() ? DateTime() : FSession->Functions->Str2Date(text));
        else
            control->SetValue(text.toInt());
        changed = true;
    }
    if (changed)
        RTD_Params = form.AsString(true);
}

QString TBC_RTD::ConvertToJSParams(Tu_session& session, int reportId, const QString& form)
{
    TBC_Report report(session, reportId, UsersDetail(session));
    report.LoadTemplate(reportId, form);
    return WriteScriptParameters(report.json, reportId);
}

QString TBC_RTD::ConvertFromJSParams(Tu_session& session, int reportId, const QString& parameters)
{
    TBC_Report report(session, reportId, UsersDetail(session));
    report.get_param_search();
    ReadScriptParameters(session, parameters, report.json, reportId);
    return report.json.AsString(true);
}

void tbc_rtdlist::getrtdlist(int reportId)
{
    Clearlist();
    const Sql select("select rtd_id from tbl_rtd where rtd_user_id = {} {} order by rtd_id", FSession.user->UserID,
                     SqlIf(reportId != 0, Sql("and rtp_type_id = {}", reportId)));
    for (const int id : FSession.Connection->SelectIds(select))
        Items.emplace_back(FSession).LoadById(id);
}
