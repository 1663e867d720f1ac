// Each user's dashboard: an ordered list of sections, one row of user_dashboard each. A section knows one kind of
// figure (a pie of income, a list of balances, a stock status, a set of tiles), runs its own query, gives its result
// as JSON for a grid, a chart or a tile, and writes its parameters as JavaScript for the page that edits it.
//
//     TBC_db dashboard(session);
//     dashboard.Load_Reports(false, 0);
//     for (int at = 0; at < dashboard.count(); ++at) {
//         TBC_section& section = dashboard.Get(at);
//         section.Do_new_Report();
//         page << section.AsJson() << section.get_params_as_JSstring();
//     }
#pragma once

#include "core/sql/Query.h"

#include <QJsonValue>
#include <QStringList>
#include <memory>
#include <vector>

class Tconnection;
class Tu_session;

// What a section is shown as.
enum class SectionDisplay
{
    None = 0,
    Grid = 1,
    Chart = 2,
    Tile = 3,
};

// A section asked for something its kind does not do.
constexpr int SectionMissingCode = 13002;
// No section of the user has that id, or its kind makes none.
constexpr int SectionNotFoundCode = 13001;

class TDC_section
{
public:
    explicit TDC_section(Tu_session& session);
    virtual ~TDC_section();
    TDC_section(const TDC_section&) = delete;
    TDC_section& operator=(const TDC_section&) = delete;

    // Null for an id that makes no section (17, and those outside 0 to 32).
    static std::unique_ptr<TDC_section> create_sec_by_func_id(Tu_session& session, int funcId);
    // One section of the session's user; raises 13001 when there is none, or when its kind makes no section.
    static std::unique_ptr<TDC_section> Create_andload_Report_byid(Tu_session& session, int secId);
    // These act on the table only, on the rows of that user alone, and answer false when nothing changed or the
    // database refused.
    static bool deletesec(int secId, int userId, Tconnection& connection);
    static bool changeorder(int secId, int newOrder, int userId, Tconnection& connection);
    static bool changegroup(int secId, const QString& newGroup, int userId, Tconnection& connection);

    const QString& user_func_params() const { return Fuser_func_params; }
    void set_user_func_params(const QString& value) { Setuser_func_params(value); }

    // Writes the fields back to the section's row of its owner; the owner stays who he is.
    void update();
    QString get_sec_name() const;
    // The rows of Tq as a JSON array of objects keyed by the field names.
    QString TQTojson() const;
    QString ToPie_BarChartJson(const QString& nameField, const QString& valueField, const QString& chartType) const;

    virtual void Setuser_func_params(const QString& value);
    // The older form, which takes its choices from the options; raises 13002 where a kind has none.
    virtual void DoReport();
    virtual QString get_params_as_JSstring() const;
    virtual void Do_new_Report();
    virtual QString AsJson() const;

    int user_snap_id = 0;
    int user_snap_funcid = 0;
    int user_snap_Order = 0;
    int user_id = 0;  // the owner, as loaded
    QString user_snap_data;
    QString user_snap_caption;
    QString user_snap_isvisible = QStringLiteral("Y");
    QString user_snap_group;
    SectionDisplay user_snap_type = SectionDisplay::None;
    QString user_snap_chart_type;

    TQuery Tq;
    TQuery Tq2;

protected:
    [[noreturn]] void Missing() const;
    // The parameters as an object; an empty one for a text that is not JSON.
    QJsonObject Params() const;

    Tu_session& FSession;
    QString Fuser_func_params;
};

using TBC_section = TDC_section;

class TDC_db
{
public:
    explicit TDC_db(Tu_session& session);
    virtual ~TDC_db();

    void Clear() { Fsections.clear(); }
    // The user's sections in their order; only the shown ones unless `loadHidden`, only of one kind unless 0.
    void Load_Reports(bool loadHidden, int functionId);
    // A new row; 0 for the user means the session's, 0 for the order after the user's last. Answers its id, or
    // raises when the row could not be written.
    int add_section(int secType, const QString& title, const QString& params, const QString& visible, int order,
                    const QString& group, int userId = 0);

    int count() const { return int(Fsections.size()); }
    TDC_section& Get(int index) const { return *Fsections.at(std::size_t(index)); }

protected:
    Tu_session& FSession;
    std::vector<std::unique_ptr<TDC_section>> Fsections;
};

using TBC_db = TDC_db;

// Texts written into the page: safe inside a <script> element whatever they hold (quotes, backslashes, "<", line
// breaks, right-to-left marks).
QString JsString(const QString& text);
QString SafeJson(const QJsonValue& value);
// "sec_data.name=value;" of a number or of a text.
QString JsAssign(const QString& member, qint64 number);
QString JsAssign(const QString& member, double number);
QString JsAssign(const QString& member, const QString& text);
// The ids of a parameter array, as integers; anything that is not one is left out.
QList<int> IdsOf(const QJsonValue& array);
