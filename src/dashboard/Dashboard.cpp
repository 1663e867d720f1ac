// The dashboard's store in user_dashboard, the base of its sections and the texts they write into the page.
#include "dashboard/Dashboard.h"

#include "core/QorvanConnection.h"
#include "dashboard/Sections.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

int SessionUser(const Tu_session& session)
{
    return session.user->UserID;
}

void CopyRow(TDC_section& section, const Row& row, bool withData)
{
    section.user_snap_id = row["user_snap_id"].AsInteger();
    section.user_snap_funcid = row["user_snap_funcid"].AsInteger();
    section.user_snap_Order = row["user_snap_Order"].AsInteger();
    section.user_id = row["user_id"].AsInteger();
    if (withData)
        section.user_snap_data = row["user_snap_data"].AsString();
    section.set_user_func_params(row["user_func_params"].AsString());
    section.user_snap_caption = row["user_snap_caption"].AsString();
    section.user_snap_group = row["user_snap_group"].AsString();
    section.user_snap_isvisible = row["user_snap_isvisible"].AsString();
}

// Inside a script "</script>" and "<!--" must not appear, and U+2028 and U+2029 end a line in older engines.
QString EscapeForScript(QString text)
{
    text.replace(u'<', QStringLiteral("\\u003c"));
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

}  // namespace

QString JsString(const QString& text)
{
    QString written;
    written.reserve(text.size() + 2);
    written += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            written += QStringLiteral("\\\\");
            break;
        case '"':
            written += QStringLiteral("\\\"");
            break;
        case '\n':
            written += QStringLiteral("\\n");
            break;
        case '\r':
            written += QStringLiteral("\\r");
            break;
        case '\t':
            written += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c == u'<' || c == u'>' || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                written += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                written += c;
        }
    }
    written += u'"';
    return written;
}

QString SafeJson(const QJsonValue& value)
{
    QJsonDocument document;
    if (value.isArray())
        document = QJsonDocument(value.toArray());
    else
        document = QJsonDocument(value.toObject());
    // "<" and the two separators stand only inside strings in JSON text.
    return EscapeForScript(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
}

QString JsAssign(const QString& member, qint64 number)
{
    return QStringLiteral("sec_data.%1=%2;").arg(member).arg(number);
}

QString JsAssign(const QString& member, double number)
{
    return QStringLiteral("sec_data.%1=%2;").arg(member, QString::number(number, 'g', 15));
}

QString JsAssign(const QString& member, const QString& text)
{
    return QStringLiteral("sec_data.%1=%2;").arg(member, JsString(text));
}

QList<int> IdsOf(const QJsonValue& array)
{
    QList<int> ids;
    for (const QJsonValue& entry : array.toArray()) {
        bool ok = entry.isDouble();
        int id = entry.toInt();
        if (entry.isString())
            id = entry.toString().trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

TDC_section::TDC_section(Tu_session& session) : Tq(*session.Connection), Tq2(*session.Connection), FSession(session) {}

TDC_section::~TDC_section() = default;

void TDC_section::Missing() const
{
    FSession.Refuse(SectionMissingCode, 9823_tag);
}

void TDC_section::Setuser_func_params(const QString& value)
{
    Fuser_func_params = value;
}

QJsonObject TDC_section::Params() const
{
    return QJsonDocument::fromJson(Fuser_func_params.toUtf8()).object();
}

void TDC_section::DoReport()
{
    Missing();
}

void TDC_section::Do_new_Report()
{
    Missing();
}

QString TDC_section::AsJson() const
{
    Missing();
}

QString TDC_section::get_params_as_JSstring() const
{
    return QStringLiteral("sec_data={};") + JsAssign("sec_id", QString::number(user_snap_id)) +
           JsAssign("sec_caption", user_snap_caption) + JsAssign("sec_group", user_snap_group) +
           JsAssign("sec_func_id", QString::number(user_snap_funcid)) + JsAssign("sec_isactive", user_snap_isvisible);
}

QString TDC_section::TQTojson() const
{
    QJsonArray rows;
    for (int at = 0; Tq.Active() && at < Tq.RecordCount(); ++at) {
        const Row row = Tq.RowAt(at);
        QJsonObject written;
        for (int field = 0; field < Tq.FieldCount(); ++field) {
            const DbValue value = row[field];
            const QString& name = Tq.Fields[field].FieldName;
            const FieldKind kind = Tq.Fields[field].Kind;
            if (kind == FieldKind::Integer)
                written[name] = value.AsInt64();
            else if (kind == FieldKind::Float)
                written[name] = double(value.AsFloat());
            else
                written[name] = value.AsString();
        }
        rows << written;
    }
    return SafeJson(rows);
}

QString TDC_section::ToPie_BarChartJson(const QString& nameField, const QString& valueField,
                                        const QString& chartType) const
{
    const QJsonArray data = QJsonDocument::fromJson(TQTojson().toUtf8()).array();
    return SafeJson(QJsonObject{{"data", data}, {"Name", nameField}, {"Type", chartType}, {"Value", valueField}});
}

QString TDC_section::get_sec_name() const
{
    return SectionName(FSession, *this);
}

void TDC_section::update()
{
    // The row stays its owner's: a user writes only his own sections.
    const qint64 changed = FSession.Connection->Execute(
        Sql(R"(update user_dashboard set user_snap_funcid = {}, user_snap_Order = {}, user_snap_isvisible = {},
                      user_func_params = {}, user_snap_caption = {}, user_snap_group = {}
               where user_snap_id = {} and user_id = {})",
            user_snap_funcid, user_snap_Order, user_snap_isvisible.trimmed(), Fuser_func_params.trimmed(),
            user_snap_caption.trimmed(), user_snap_group.trimmed(), user_snap_id, SessionUser(FSession)));
    if (changed == 0 && !FSession.Connection->CheckIfQueryHaveResult(
                            Sql("select 1 from user_dashboard where user_snap_id = {} and user_id = {}", user_snap_id,
                                SessionUser(FSession))))
        FSession.Refuse(SectionNotFoundCode, 3214_tag);
}

bool TDC_section::deletesec(int secId, int userId, Tconnection& connection)
{
    return connection.RunCommand(
        Sql("delete from user_dashboard where user_snap_id = {} and user_id = {}", secId, userId));
}

bool TDC_section::changeorder(int secId, int newOrder, int userId, Tconnection& connection)
{
    return connection.RunCommand(Sql("update user_dashboard set user_snap_Order = {} where user_snap_id = {} and "
                                     "user_id = {}",
                                     newOrder, secId, userId));
}

bool TDC_section::changegroup(int secId, const QString& newGroup, int userId, Tconnection& connection)
{
    return connection.RunCommand(Sql("update user_dashboard set user_snap_group = {} where user_snap_id = {} and "
                                     "user_id = {}",
                                     newGroup.trimmed(), secId, userId));
}

std::unique_ptr<TDC_section> TDC_section::create_sec_by_func_id(Tu_session& session, int funcId)
{
    std::unique_ptr<TDC_section> section = MakeSection(session, funcId);
    if (section)
        section->user_snap_funcid = funcId;
    return section;
}

std::unique_ptr<TDC_section> TDC_section::Create_andload_Report_byid(Tu_session& session, int secId)
{
    const TQuery rows = session.Connection->Query(
        Sql("select * from user_dashboard where user_id = {} and user_snap_id = {}", SessionUser(session), secId));
    std::unique_ptr<TDC_section> section;
    if (!rows.IsEmpty())
        section = create_sec_by_func_id(session, rows.RowAt(0)["user_snap_funcid"].AsInteger());
    if (!section)
        session.Refuse(SectionNotFoundCode, 3214_tag);
    CopyRow(*section, rows.RowAt(0), false);
    return section;
}

TDC_db::TDC_db(Tu_session& session) : FSession(session) {}

TDC_db::~TDC_db() = default;

void TDC_db::Load_Reports(bool loadHidden, int functionId)
{
    Clear();
    Sql sql("select * from user_dashboard where user_id = {}", SessionUser(FSession));
    sql += SqlIf(!loadHidden, "and user_snap_isvisible = 'Y'");
    if (functionId != 0)
        sql += Sql("and user_snap_funcid = {}", functionId);
    sql += "order by user_snap_Order, user_snap_id";
    const TQuery rows = FSession.Connection->Query(sql);
    for (int at = 0; at < rows.RecordCount(); ++at) {
        const Row row = rows.RowAt(at);
        std::unique_ptr<TDC_section> section =
            TDC_section::create_sec_by_func_id(FSession, row["user_snap_funcid"].AsInteger());
        if (!section)
            continue;
        CopyRow(*section, row, true);
        Fsections.push_back(std::move(section));
    }
}

int TDC_db::add_section(int secType, const QString& title, const QString& params, const QString& visible, int order,
                        const QString& group, int userId)
{
    if (userId == 0)
        userId = SessionUser(FSession);
    Tconnection& connection = *FSession.Connection;
    if (order == 0)
        order = connection.RunSelect(
            Sql("select max(user_snap_Order) + 1 from user_dashboard where user_id = {}", userId), 1);
    // Insert raises when the row is refused, so no other row's id can come back.
    const int id = connection.Insert(
        Sql(R"(insert into user_dashboard set user_snap_funcid = {}, user_snap_Order = {}, user_id = {},
                      user_snap_isvisible = {}, user_func_params = {}, user_snap_caption = {}, user_snap_group = {})",
            secType, order, userId, visible.trimmed(), params.trimmed(), title.trimmed(), group.trimmed()));
    if (id <= 0)
        FSession.Refuse(SectionNotFoundCode, 9824_tag);
    return id;
}
