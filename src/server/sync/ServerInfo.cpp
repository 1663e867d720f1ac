// Writing and reading the server-information file.
#include "server/sync/ServerInfo.h"

#include "accounts/AccountProcedures.h"
#include "core/QorvanConnection.h"
#include "core/QorvanStream.h"
#include "core/sql/ScriptSplitter.h"
#include "platform/CommaText.h"
#include "platform/Files.h"
#include "server/sync/FileExchange.h"
#include "server/sync/Ptp.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Company.h"
#include "session/DC_user_Unit.h"
#include "session/Dc_Functions.h"
#include "session/options/AccountNameOption.h"
#include "session/options/Options.h"
#include "session/records/CustomFields.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUuid>

namespace {

constexpr char FileMark[] = "MereonServerFile";
constexpr char OptionTables[] = "a_options,controls_options";

struct ChangeStamp
{
    DateTime Changed;
    std::optional<qint64> Checksum;  // none for a table that the server could not read
};

// CHECKSUM TABLE reads every row, so only the tables whose stamp is in question are asked. By name in lower case.
QHash<QString, std::optional<qint64>> Checksums(Tconnection& connection, const QStringList& tables)
{
    QHash<QString, std::optional<qint64>> sums;
    if (tables.isEmpty())
        return sums;
    QList<Sql> names;
    for (const QString& table : tables)
        names << Sql("{}", Identifier(table));
    for (const Row& row : connection.Query(Sql("checksum table {}", Sql::Join(names))))
        sums.insert(row["Table"].AsString().section(u'.', -1).toLower(), row["Checksum"].As<std::optional<qint64>>());
    return sums;
}

struct GroupDefinition
{
    Tag Label;
    int Offered;  // place in the list that a user picks from
    std::initializer_list<const char*> Tables;
};

// By group number, from 1.
const GroupDefinition Groups[ServerInfoGroupCount] = {
    {3691_tag,
     1,
     {"material", "material_additional", "mat_sections", "mat_sec_det", "mat_service", "material_fields", "units",
      "mat_account", "process_details", "sec_typedet", "mat_limits", "material_class_relations"}},
    {1874_tag, 3, {"material_group", "mat_group", "mat_group_det"}},
    {481_tag, 4, {"mat_specdef"}},
    {3693_tag, 5, {"acc_account", "acc_sons"}},
    {3694_tag, 6, {"acc_costcenter", "cc_acc", "cc_sons"}},
    {204_tag,
     7,
     {"client", "client_accs", "client_points", "clientspecialpr", "clientdiscount", "clientdsiclass", "client_target",
      "client_target_detail", "client_address"}},
    {3695_tag,
     9,
     {"delegate", "delcolper", "del_group", "del_target", "del_target_detail", "tbl_pockets", "tbl_pocket_options",
      "tbl_delways", "tbl_delwaysdet", "delegateper", "supervisor_dels"}},
    {3696_tag,
     10,
     {"user_permissions", "user_privileges", "permission_details", "user_snap", "user_pertemplate", "custom_menu"}},
    {3697_tag, 11, {"assets_class", "assets_location", "assets"}},
    {3698_tag, 12, {"comp_branchs", "branch_a_options", "sync", "barcode_groups", "barcode_combination"}},
    {3699_tag, 13, {"branch_matprice"}},
    {3700_tag, 16, {"banks", "bank_group"}},
    {3701_tag, 17, {"bill_account", "bill_type"}},
    {2582_tag, 18, {"bond_type"}},
    {3702_tag, 19, {"or_type"}},
    {3703_tag, 20, {"pos", "pos_taskmenu"}},
    {3705_tag, 23, {"section"}},
    {3706_tag, 24, {"taxes", "tb", "tbl_orc_days", "acc_sons"}},
    {1798_tag, 28, {"industry_cards", "industry_account", "industry_details", "industry_assets"}},
    {3707_tag, 29, {"mat_discount", "mat_discount_det"}},
    {3692_tag, 2, {"material_class", "class_sons"}},
    {1668_tag, 21, {"currency", "Currency_Bulletin"}},
    {1974_tag, 8, {"cust_group"}},
    {534_tag, 25, {"garcon", "garcontbs"}},
    {1837_tag, 15, {"storage"}},
    {3704_tag, 22, {"paper_notetype", "paper_operationType"}},
    {504_tag, 31, {"calcut"}},
    {1865_tag, 32, {"paytype"}},
    {3708_tag, 33, {"tbl_notes"}},
    {2644_tag, 34, {"insurance_comp", "insurance_class", "insurance_class_det"}},
    {599_tag, 35, {"select_question", "select_question_det", "select_question_mats"}},
    {1929_tag, 37, {"tbl_custom_payments"}},
    {1950_tag, 26, {"driver", "driver_target", "driver_target_detail"}},
    {3709_tag, 38, {"ShortCuts"}},
    {916_tag, 39, {"branch_user_options"}},
    {2013_tag, 40, {"terms"}},
    {2004_tag, 41, {"cust_reports"}},
    {2330_tag, 14, {"branch_matvat"}},
    {1951_tag, 27, {"area_delivery_prices"}},
    {194_tag, 42, {"custom_fields", "custom_fields_groups"}},
    {602_tag, 30, {"pos_offers", "posdiscount", "pos_conditiondiscount", "pos_voucherdiscount"}},
    {8555_tag, 43, {"fastrep", "fastrep_update"}},
    {1781_tag, 36, {"modifiertemplate", "modifiergroup", "modifiertemplatequestion", "modifier", "modifierquestion"}},
};

constexpr int InsuranceGroup = 30;

int GroupNumber(const QString& item)
{
    bool ok = false;
    const int number = QString(item).remove(u'"').trimmed().toInt(&ok);
    return ok ? number : 0;
}

QStringList GroupItems(const QString& groups)
{
    QStringList items;
    for (const QString& item : SplitCommaText(groups))
        if (!item.trimmed().isEmpty())
            items << item;
    return items;
}

// The tables that a server-information file may hold, in lower case.
const QSet<QString>& KnownTables()
{
    static const QSet<QString> known = [] {
        QSet<QString> names;
        for (const GroupDefinition& group : Groups)
            for (const char* table : group.Tables)
                names << QString(table).toLower();
        for (const QString& table : SplitCommaText(OptionTables))
            names << table;
        return names;
    }();
    return known;
}

// What a login reads, besides the branches.
const QSet<QString>& LoginTables()
{
    static const QSet<QString> tables{"user_permissions", "a_options", "branch_a_options"};
    return tables;
}

DumpObjects CardObjects()
{
    return {.Tables = true, .Data = true, .Views = false, .Routines = false, .Triggers = true};
}

QStringList Unique(const QStringList& names)
{
    QStringList unique;
    for (const QString& name : names)
        if (!name.isEmpty() && !unique.contains(name, Qt::CaseInsensitive))
            unique << name;
    return unique;
}

// A file may only put the card tables back, with their rows and triggers: whatever else it holds would run with
// the rights of the company's connection.
class DumpCheck
{
public:
    // `otherDatabases`: the names, in lower case, that a trigger may not reach into.
    explicit DumpCheck(QSet<QString> otherDatabases) : FOtherDatabases(std::move(otherDatabases)) {}

    bool Accepts(std::string_view statement)
    {
        const QString text = QString::fromUtf8(statement.data(), qsizetype(statement.size())).trimmed();
        static const QRegularExpression dropTable(R"(\ADROP\s+TABLE\s+IF\s+EXISTS\s+`([^`.]+)`\z)",
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression createTable(R"(\ACREATE\s+TABLE\s+`([^`]+)`\s*\()",
                                                    QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression insert(R"(\AINSERT\s+INTO\s+`([^`]+)`\s*\(((?:\s*`[^`]+`\s*,?)+)\)\s*VALUES\s)",
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression dropTrigger(R"(\ADROP\s+TRIGGER\s+IF\s+EXISTS\s+`([^`.]+)`\z)",
                                                    QRegularExpression::CaseInsensitiveOption);
        // A trigger's definition keeps the text in which it was made, so its names may stand bare.
        static const QRegularExpression createTrigger(
            R"(\ACREATE\s+(?:OR\s+REPLACE\s+)?TRIGGER\s+(?:IF\s+NOT\s+EXISTS\s+)?(?:`[^`]+`|[\w$]+)\s+(BEFORE|AFTER)\s+)"
            R"((INSERT|UPDATE|DELETE)\s+ON\s+(?:`([^`]+)`|([\w$]+))\s+FOR\s+EACH\s+ROW\s+)"
            R"((?:(?:FOLLOWS|PRECEDES)\s+(?:`[^`]+`|[\w$]+)\s+)?)",
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression keepMode(
            R"(\ASET\s+@mode_of_session\s*=\s*@@sql_mode\s*,\s*sql_mode\s*=\s*'([A-Z_,0-9]*)'\z)",
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression restoreMode(R"(\ASET\s+sql_mode\s*=\s*@mode_of_session\z)",
                                                    QRegularExpression::CaseInsensitiveOption);

        if (const auto match = dropTable.match(text); match.hasMatch())
            return Known(match.captured(1));
        if (const auto match = createTable.match(text); match.hasMatch())
            return Known(match.captured(1)) && PlainDefinition(text.mid(match.capturedEnd()));
        if (const auto match = insert.match(text); match.hasMatch())
            return Known(match.captured(1)) && OnlyLiterals(text.mid(match.capturedEnd()));
        if (const auto match = keepMode.match(text); match.hasMatch())
            return ReadsQuotesAsChecked(match.captured(1));
        if (dropTrigger.match(text).hasMatch() || restoreMode.match(text).hasMatch())
            return true;
        if (const auto match = createTrigger.match(text); match.hasMatch()) {
            const QString table = match.hasCaptured(3) ? match.captured(3) : match.captured(4);
            // A body that is only a comment is none, as the server reads it: such a trigger is refused, as the same
            // text with a blank in place of the comment is.
            const QString body = text.mid(match.capturedEnd());
            return Known(table) && !GuardsLogins(table) && !WithoutComments(body).trimmed().isEmpty() &&
                   StaysHome(body);
        }
        return false;
    }

private:
    // The users and the options decide who logs in and what runs as SQL; no trigger of a file may watch or change them.
    static bool GuardsLogins(const QString& table) { return LoginTables().contains(table.toLower()); }

    // A trigger body that works on this database alone: it names no other database, touches no file and leaves the
    // users and the options alone.
    bool StaysHome(const QString& body) const
    {
        static const QRegularExpression files(R"(\b(OUTFILE|DUMPFILE|LOAD_FILE|LOAD\s+DATA)\b)",
                                              QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression logins(R"(\b(user_permissions|a_options|branch_a_options|acc_SaveOption)\b)",
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression qualifier(R"((?:`([^`]+)`|\b([A-Za-z_$][\w$]*))\s*\.)");
        const QString code = WithoutComments(body);
        if (files.match(WithoutTexts(code)).hasMatch() || logins.match(WithoutTexts(code, false)).hasMatch())
            return false;
        for (auto names = qualifier.globalMatch(WithoutTexts(code, false)); names.hasNext();) {
            const auto name = names.next();
            if (FOtherDatabases.contains((name.hasCaptured(1) ? name.captured(1) : name.captured(2)).toLower()))
                return false;
        }
        return true;
    }

    // The check reads quotes as the server does by default. A mode that makes a backslash plain or a double quote
    // name things would let a text, as the check sees it, hold SQL that the server runs.
    static bool ReadsQuotesAsChecked(const QString& modes)
    {
        static const QStringList otherQuotes{
            "NO_BACKSLASH_ESCAPES", "ANSI_QUOTES", "ANSI", "DB2", "MSSQL", "MAXDB", "ORACLE", "POSTGRESQL"};
        for (const QString& mode : modes.split(u',', Qt::SkipEmptyParts))
            if (otherQuotes.contains(mode, Qt::CaseInsensitive))
                return false;
        return true;
    }

    static bool Known(const QString& table) { return KnownTables().contains(table.toLower()); }

    // Quoted texts and names (or, without `names`, the texts alone), each left as its two quotes, so that what they
    // hold counts for nothing.
    static QString WithoutTexts(const QString& text, bool names = true)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype at = 0; at < text.size(); ++at) {
            const QChar c = text[at];
            if (c != u'\'' && c != u'"' && (c != u'`' || !names)) {
                out += c;
                continue;
            }
            qsizetype end = at + 1;
            for (; end < text.size(); ++end) {
                if (text[end] == u'\\' && c != u'`')
                    ++end;
                else if (text[end] == c && (end + 1 >= text.size() || text[end + 1] != c))
                    break;
                else if (text[end] == c)
                    ++end;
            }
            out += c;
            out += c;
            at = end;
        }
        return out;
    }

    // The comments outside quotes, each left as a blank, as the server reads them between words. What a versioned
    // comment holds is run, so only its marks go.
    static QString WithoutComments(const QString& text)
    {
        static const QRegularExpression versioned(R"(/\*M?!\d*)");
        QString out;
        out.reserve(text.size());
        bool inVersioned = false;
        for (qsizetype at = 0; at < text.size();) {
            const QStringView rest = QStringView(text).mid(at);
            const QChar c = text[at];
            if (c == u'\'' || c == u'"' || c == u'`') {
                qsizetype end = at + 1;
                while (end < text.size() && text[end] != c)
                    end += text[end] == u'\\' && c != u'`' ? 2 : 1;
                end = std::min(end + 1, text.size());
                out += QStringView(text).mid(at, end - at);
                at = end;
            } else if (rest.startsWith(u"/*")) {
                const auto mark = versioned.match(text, at, QRegularExpression::NormalMatch,
                                                  QRegularExpression::AnchorAtOffsetMatchOption);
                const qsizetype close = text.indexOf(u"*/", at + 2);
                if (mark.hasMatch()) {
                    at += mark.capturedLength();
                    inVersioned = true;
                } else {
                    at = close < 0 ? text.size() : close + 2;
                }
                out += u' ';
            } else if (rest.startsWith(u"*/") && inVersioned) {
                inVersioned = false;
                at += 2;
                out += u' ';
            } else if (c == u'#' || (rest.startsWith(u"--") && (rest.size() == 2 || rest[2].unicode() <= u' '))) {
                const qsizetype lineEnd = text.indexOf(u'\n', at);
                at = lineEnd < 0 ? text.size() : lineEnd;
                out += u' ';
            } else {
                out += c;
                ++at;
            }
        }
        return out;
    }

    // Columns and keys of an ordinary table: no table read from elsewhere, no files and no other engine.
    static bool PlainDefinition(const QString& rest)
    {
        const QString bare = WithoutTexts(WithoutComments(rest));
        static const QRegularExpression foreign(R"(\b(SELECT|DIRECTORY|CONNECTION|UNION|LIKE)\b)",
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression engine(R"(\bENGINE\s*=?\s*(\w+))", QRegularExpression::CaseInsensitiveOption);
        if (foreign.match(bare).hasMatch())
            return false;
        for (auto engines = engine.globalMatch(bare); engines.hasNext();)
            if (!QStringList{"InnoDB", "MyISAM", "Aria", "MEMORY"}.contains(engines.next().captured(1),
                                                                            Qt::CaseInsensitive))
                return false;
        return true;
    }

    // Rows of numbers, texts, hexadecimal literals and NULL. Rows may be many, so this is no regular expression.
    static bool OnlyLiterals(const QString& rows)
    {
        const QString bare = WithoutTexts(rows);
        for (qsizetype at = 0; at < bare.size();) {
            const QChar c = bare[at];
            if (c.isSpace() || c.isDigit() || QStringView(u".eE+-,()").contains(c))
                ++at;
            else if (QStringView(bare).mid(at, 2) == u"''")
                at += 2;
            else if ((c == u'X' || c == u'x') && QStringView(bare).mid(at + 1, 2) == u"''")
                at += 3;
            else if (QStringView(bare).mid(at, 4).compare(u"NULL", Qt::CaseInsensitive) == 0)
                at += 4;
            else
                return false;
        }
        return true;
    }

    const QSet<QString> FOtherDatabases;
};

}  // namespace

bool IsCardDump(const QByteArray& dump, const QSet<QString>& otherDatabases)
{
    ScriptSplitter splitter(std::string_view(dump.constData(), std::size_t(dump.size())));
    DumpCheck check(otherDatabases);
    try {
        while (const auto statement = splitter.Next())
            if (!check.Accepts(*statement))
                return false;
    } catch (const EDatabaseError&) {
        return false;
    }
    return true;
}

namespace {

QString ImportDatabase(const Tconnection& company)
{
    return "temp_import_" + company.Database();
}

}  // namespace

QString TDC_ExportServerInfo::GetTbListByIndex(int index, Tconnection* existingOn)
{
    if (index < 1 || index > ServerInfoGroupCount)
        return {};
    QStringList tables;
    for (const char* table : Groups[index - 1].Tables)
        if (!existingOn || existingOn->CheckTableIfExits(table))
            tables << table;
    return tables.join(u',');
}

ServerTableGroups TDC_ExportServerInfo::GetServerTablesList() const
{
    QList<std::pair<int, int>> offered;  // place, group
    for (int group = 1; group <= ServerInfoGroupCount; ++group)
        if (group != InsuranceGroup || Fsession.Options->EnableInsurance)
            offered.append({Groups[group - 1].Offered, group});
    std::ranges::sort(offered);
    ServerTableGroups list;
    for (const auto& [place, group] : offered)
        list.append({Fsession.Text(Groups[group - 1].Label), group});
    return list;
}

void TDC_ExportServerInfo::RemoveTbFrmTblist(int group, ServerTableGroups& list)
{
    if (const auto found = std::ranges::find(list, group, &ServerTableGroup::Group); found != list.end())
        list.erase(found);
}

QString TDC_ExportServerInfo::TblisttoString(const ServerTableGroups& list)
{
    QStringList items;
    for (const ServerTableGroup& item : list)
        items << '"' + QString::number(item.Group) + '"';
    return items.join(u',');
}

void TDC_ExportServerInfo::RemoveTransActioLogTbls(ServerTableGroups& list, bool removeBranchPrice)
{
    for (const int group : {1, 3, 4, 6, 40})
        RemoveTbFrmTblist(group, list);
    if (removeBranchPrice)
        RemoveTbFrmTblist(11, list);
    RemoveTbFrmTblist(42, list);
}

// Tables that this database lacks are left out, so that a file of an older company can still be written.
QStringList TDC_ExportServerInfo::TableList(const QStringList& groups, const ServerInfoExport& choice)
{
    Tconnection& connection = *Fsession.Connection;
    FMaxAlterdTbDT = {};
    QStringList tables;
    for (const QString& item : groups)
        tables << SplitCommaText(GetTbListByIndex(GroupNumber(item), &connection));
    for (const QString& extra : SplitCommaText(choice.AAddtionalTbglst))
        if (!extra.trimmed().isEmpty() && connection.CheckTableIfExits(extra.trimmed()))
            tables << extra.trimmed();
    tables = Unique(tables);
    if (tables.isEmpty() && choice.AbortIfNoTablesToExport)
        Fsession.Refuse(1440, 5030_tag);

    if (choice.JustAlterdTables && !tables.isEmpty())
        tables = ChangedTables(tables, choice.AlterAfterTime);
    return tables;
}

// The server keeps a table's last change (UPDATE_TIME) only until it restarts, and the stamps keep it beyond. A table
// whose time the server has forgotten counts as changed now, unless its checksum is still the one of its stamp.
QStringList TDC_ExportServerInfo::ChangedTables(const QStringList& tables, DateTime after)
{
    Tconnection& connection = *Fsession.Connection;
    QStringList names;
    for (const QString& table : tables)
        names << table.toLower();
    QHash<QString, ChangeStamp> stamps;
    for (const Row& row : connection.Query(
             Sql("select tcs_table, tcs_changed, tcs_checksum from table_change_stamps where tcs_table in {}", names)))
        stamps.insert(row[0].AsString(), {row[1].AsDateTime(), row[2].As<std::optional<qint64>>()});

    connection.Execute("flush tables");
    const DateTime now = connection.NowServer();
    QHash<QString, DateTime> known;
    QStringList forgotten;
    for (const Row& row : connection.Query(Sql(R"(select lower(TABLE_NAME), UPDATE_TIME from information_schema.tables
                                                  where TABLE_SCHEMA = database() and TABLE_NAME in {})",
                                               tables))) {
        const QString name = row[0].AsString();
        if (row[1].IsNull())
            forgotten << name;
        else if (!stamps.contains(name) || row[1].AsDateTime() > stamps[name].Changed)
            known.insert(name, row[1].AsDateTime());
    }

    const QHash<QString, std::optional<qint64>> sums = Checksums(connection, forgotten + known.keys());
    QList<std::pair<QString, ChangeStamp>> renewed;
    for (const auto& [name, changed] : known.asKeyValueRange())
        renewed.append({name, {changed, sums.value(name)}});
    for (const QString& name : forgotten) {
        const auto stored = stamps.constFind(name);
        if (stored == stamps.cend() || !stored->Checksum || stored->Checksum != sums.value(name))
            renewed.append({name, {now, sums.value(name)}});
    }
    for (const auto& [name, stamp] : renewed) {
        connection.Execute(Sql(R"(insert into table_change_stamps (tcs_table, tcs_changed, tcs_checksum)
                                  values ({}, {}, {})
                                  on duplicate key update tcs_changed = values(tcs_changed),
                                                          tcs_checksum = values(tcs_checksum))",
                               name, stamp.Changed, stamp.Checksum ? Sql("{}", *stamp.Checksum) : Sql("null")));
        stamps.insert(name, stamp);
    }

    QStringList changed;
    for (const QString& name : names) {
        const auto stamp = stamps.constFind(name);
        if (stamp == stamps.cend() || stamp->Changed <= after)
            continue;
        changed << name;
        FMaxAlterdTbDT = std::max(FMaxAlterdTbDT, stamp->Changed);
    }
    return changed;
}

bool TDC_ExportServerInfo::ExportServerInfo(const QString& groups, QIODevice& stream, const ServerInfoExport& choice)
{
    QStringList tables = TableList(GroupItems(groups), choice);
    if (tables.isEmpty() && !choice.AddOptions)
        return false;
    if (choice.AddOptions)
        tables << SplitCommaText(OptionTables);

    Tdump dump(*Fsession.Connection);
    dump.Objects = CardObjects();
    dump.TableNames = Unique(tables);
    dump.OnBackUpProgress = OnScriptBackupProgress;
    QBuffer data;
    data.open(QIODevice::ReadWrite);
    dump.BackupToStream(data);

    const QStringList lines{FileMark, QUuid::createUuid().toString(QUuid::WithBraces),
                            QString::number(Fsession.Functions->GetLastUpdateNumber())};
    SaveDM8Stream(data, stream, lines);
    return true;
}

bool TDC_ExportServerInfo::ServerInforWithOPtionsTOStream(QIODevice& stream)
{
    QStringList groups;
    for (const ServerTableGroup& item : GetServerTablesList())
        groups << QString::number(item.Group);
    Tdump dump(*Fsession.Connection);
    dump.Objects = CardObjects();
    dump.TableNames = TableList(groups, {.AbortIfNoTablesToExport = true}) + SplitCommaText(OptionTables);
    dump.OnBackUpProgress = OnScriptBackupProgress;
    dump.BackupToStream(stream);
    return true;
}

std::optional<QString> TDC_ExportServerInfo::ServerInfoToPass(const QString& groups, const QString& folder)
{
    const QDateTime now = Now().ToQDateTime();
    const QString dated = QDir(folder).filePath("ServerInfo_" + now.toString("yyyy-MM-dd"));
    if (!QDir().mkpath(dated))
        throw Exception(QString("Cannot make the folder \"%1\".").arg(dated));
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    if (!ExportServerInfo(groups, file, {.AbortIfNoTablesToExport = true}))
        return std::nullopt;
    const QString name = QDir(dated).filePath(now.toString("yyyy-MM-dd_HH-mm") + ".servinfo");
    ReplaceFile(name, file.data());
    return name;
}

namespace {

QString UploadName()
{
    return Now().ToQDateTime().toString("yyyy-MM-dd_HH-mm") + ".servinfo";
}

TPtpFunctions& Operations(TPtpSubScribtionInfo& exchange)
{
    if (!exchange.PtpFunctions())
        exchange.CheckPtpSubScribtion(true);
    if (!exchange.PtpFunctions())
        exchange.Session().Refuse(804, 4259_tag);
    return *exchange.PtpFunctions();
}

}  // namespace

bool TDC_ExportServerInfo::ServerInfoToInternet(const QString& groups, TPtpSubScribtionInfo& exchange,
                                                const std::function<void(qint64, qint64)>& progress)
{
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    if (!ExportServerInfo(groups, file, {.AbortIfNoTablesToExport = true}))
        return false;
    return Operations(exchange).Uploadfile({.Content = file.data(),
                                            .FileName = UploadName(),
                                            .FileSender = Fsession.Branch->br_uuid,
                                            .SubFolerName = "serverinfo",
                                            .Progress = progress});
}

bool TDC_ExportServerInfo::ServerInfoToPTP(TPtpSubScribtionInfo& exchange, bool justAlterdTables)
{
    const TBc_Ptp& ptp = *Fsession.Ptp;
    ServerTableGroups groups;
    if (ptp.ExpTbls.trimmed() != u"-") {
        for (const QString& item : GroupItems(ptp.ExpTbls))
            groups.append({{}, GroupNumber(item)});
    } else {
        groups = GetServerTablesList();
    }
    RemoveTransActioLogTbls(groups, true);

    Tconnection& connection = *Fsession.Connection;
    const bool accountsOfMaterials =
        connection.RunSelect("select id from mat_account where recordtype in (0, 1) limit 1", 0) != 0;
    const QString changedAfter = Fsession.Options->GetOption("maxtbalterddt", "0");
    const ServerInfoExport choice{.JustAlterdTables = justAlterdTables,
                                  .AlterAfterTime = SqlToDateTime(changedAfter, {}),
                                  .AAddtionalTbglst = accountsOfMaterials ? QString() : QString("mat_account")};
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    if (!ExportServerInfo(TblisttoString(groups), file, choice))
        return false;

    QStringList destinations;
    const TQuery subSyncs = ptp.GetSubSyncs();
    for (int at = 0; at < subSyncs.RecordCount(); ++at)
        destinations << subSyncs.RowAt(at)["sync_uuid"].AsString();
    const bool uploaded = Operations(exchange).Uploadfile({.Content = file.data(),
                                                           .FileName = UploadName(),
                                                           .FileSender = Fsession.Branch->br_uuid,
                                                           .SubFolerName = "serverinfo",
                                                           .destinationList = destinations});
    if (uploaded && justAlterdTables && !FMaxAlterdTbDT.IsZero())
        Fsession.Options->SaveOption("maxtbalterddt", SqlDateTimeStr(FMaxAlterdTbDT));
    return uploaded;
}

bool TDC_ImportServerInfo::CheckFileUpdateNumber(Tu_session& session, int lastUpdateId, Tconnection& connection)
{
    if (lastUpdateId != 0 && session.Functions->GetLastUpdateNumber(&connection) != lastUpdateId)
        session.Refuse(1454, 4809_tag);
    return true;
}

bool TDC_ImportServerInfo::importTbsFrmStream(const QString& groups, QIODevice& stream, bool checkAccs)
{
    // A container that does not read whole is damaged, whichever block fails.
    std::optional<QStringList> header;
    QBuffer dump;
    dump.open(QIODevice::ReadWrite);
    bool whole = false;
    try {
        stream.seek(0);
        header = LoadDM8Strings(stream);
        whole = header && header->value(0) == FileMark && LoadDM8Stream(stream, dump);
    } catch (const Exception&) {
        if (!header)
            Fsession.Refuse(1456, 9998_tag);
    }
    if (!header)
        Fsession.Refuse(1455, 9996_tag);  // the older format's key and layout are not known
    if (header->value(0) != FileMark)
        return false;
    CheckFileUpdateNumber(Fsession, header->value(2).trimmed().toInt(), *Fsession.Connection);
    QSet<QString> otherDatabases;
    for (const QString& name : Fsession.Connection->SelectTexts("show databases"))
        if (name.compare(Fsession.Connection->Database(), Qt::CaseInsensitive) != 0)
            otherDatabases << name.toLower();
    if (!whole || !IsCardDump(dump.data(), otherDatabases))
        Fsession.Refuse(1456, 9998_tag);

    try {
        CopyGroups(groups.trimmed() == u"-", groups, dump);
    } catch (...) {
        SyncCustomFieldsColumns(Fsession);
        throw;
    }
    SyncCustomFieldsColumns(Fsession);
    if (checkAccs)
        RebuildAccountDomains(*Fsession.Connection, true);
    Fsession.ClearCash();
    return true;
}

// Whoever wrote the file, it does not decide who logs in here: this site's administrator keeps the login that the site
// gave him, and a display name of accounts in a form that it may not take refuses the file.
void TDC_ImportServerInfo::KeepWhoLogsIn(Tconnection& copy, const QStringList& tables)
{
    Tconnection& company = *Fsession.Connection;
    const Identifier here(company.Database());
    if (tables.contains("user_permissions", Qt::CaseInsensitive)) {
        if (!copy.CheckIfQueryHaveResult(
                Sql("select 1 from user_permissions where User_Permissions_ID = {}", AdministratorId)))
            Fsession.Refuse(1457, 9941_tag);
        copy.Execute(Sql(R"(update user_permissions file
                            join {}.user_permissions site on site.User_Permissions_ID = file.User_Permissions_ID
                            set file.User_Name = site.User_Name, file.Password = site.Password,
                                file.Is_Active = site.Is_Active, file.Host = site.Host
                            where file.User_Permissions_ID = {})",
                         here, AdministratorId));
    }
    if (tables.contains("a_options", Qt::CaseInsensitive)) {
        const QStringList names = copy.SelectTexts(
            Sql("select OP_Value from a_options where OP_Var = {}", QuotedSqlStr(AccountNameOptionKey)));
        const QSet<QString> columns =
            AccountNameColumns(tables.contains("acc_account", Qt::CaseInsensitive) ? copy : company);
        for (const QString& name : names)
            if (!ParseAccountNameOption(name, columns))
                Fsession.Refuse(1457, 9941_tag);
    }
}

// The file is restored into a database of its own first: the company's tables are only replaced once the whole
// file has gone in.
void TDC_ImportServerInfo::CopyGroups(bool whole, const QString& groups, QIODevice& dump)
{
    Tconnection& company = *Fsession.Connection;
    const QString scratchName = ImportDatabase(company);
    const Identifier scratch(scratchName);
    company.RunCommand(Sql("drop database if exists {}", scratch));
    company.Execute(Tconnection::GetCreateDataBase(scratchName));
    const auto dropScratch = qScopeGuard([&] { company.RunCommand(Sql("drop database if exists {}", scratch)); });

    ConnectionSettings settings = company.Settings();
    settings.Database = scratchName;
    Tconnection copy(settings);
    Tdump restore(copy);
    restore.OnRestorProgress = OnScriptRestoreProgress;
    restore.RestoreFromStream(dump);

    QStringList tables;
    if (whole) {
        for (const QString& table : copy.GetTablesList())
            if (KnownTables().contains(table.toLower()))
                tables << table;
    } else {
        for (const QString& item : GroupItems(groups))
            tables << SplitCommaText(TDC_ExportServerInfo::GetTbListByIndex(GroupNumber(item), &copy));
    }
    tables = Unique(tables);
    if (tables.isEmpty())
        return;

    KeepWhoLogsIn(copy, tables);

    Tdump chosen(copy);
    chosen.Objects = CardObjects();
    chosen.TableNames = tables;
    QBuffer cards;
    cards.open(QIODevice::ReadWrite);
    chosen.BackupToStream(cards);
    Tdump(company).RestoreFromStream(cards);
}

QString TDC_ImportServerInfo::DefaultImportList() const
{
    Tconnection& connection = *Fsession.Connection;
    const bool holdsDocuments = connection.RunSelect("select Bill_ID from bill limit 1", 0) != 0 ||
                                connection.RunSelect("select Bn_Id from acc_bonds limit 1", 0) != 0;
    if (!Fsession.Ptp->PtpEnabled || !holdsDocuments)
        return "-";
    TDC_ExportServerInfo groups(Fsession);
    ServerTableGroups list = groups.GetServerTablesList();
    TDC_ExportServerInfo::RemoveTransActioLogTbls(list, true);
    return TDC_ExportServerInfo::TblisttoString(list);
}

bool TDC_ImportServerInfo::ImportFromPass(const QString& fileName)
{
    QFile file(fileName);
    OpenFile(file, QIODevice::ReadOnly);
    return importTbsFrmStream(DefaultImportList(), file, true);
}

namespace {

// A refused or failed import leaves the file on the service, to be fetched again.
bool ImportFetched(Tu_session& session, TDC_ImportServerInfo& importer, TPtpFunctions& operations,
                   const PtpDownloaded& fetched, const QString& groups, bool checkAccs)
{
    QByteArray content = fetched.Content;
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly);
    if (!importer.importTbsFrmStream(groups, file, checkAccs))
        return false;
    // The cards are in: a file that stays behind is no reason to call the import failed.
    try {
        if (operations.DeletePTPfile(fetched.File))
            return true;
    } catch (const Exception&) {
    }
    session.Functions->AddException("The imported file " + fetched.File.PtpFileName +
                                    " could not be deleted from the file exchange");
    return true;
}

}  // namespace

bool TDC_ImportServerInfo::ServerInfoFromInternet(TPtpSubScribtionInfo& exchange,
                                                  const std::function<int(const QList<TPtpFile>&)>& choose,
                                                  const std::function<void(qint64, qint64)>& progress)
{
    TPtpFunctions& operations = Operations(exchange);
    PtpDownloaded fetched;
    if (!operations.Downloadfile({.FileExtention = ".servinfo",
                                  .FileType = "serverinfo",
                                  .RaiseExceptionWhenNOFiles = true,
                                  .ShowFileList = choose,
                                  .Progress = progress},
                                 fetched))
        return false;
    return ImportFetched(Fsession, *this, operations, fetched, DefaultImportList(), true);
}

bool TDC_ImportServerInfo::ServerInfoFromPTP(TPtpSubScribtionInfo& exchange, int& fileCount, TPtpFile* result,
                                             bool raiseWhenNoFiles)
{
    const TBc_Ptp& ptp = *Fsession.Ptp;
    TPtpFunctions& operations = Operations(exchange);
    PtpDownloaded fetched;
    const bool downloaded =
        operations.Downloadfile({.FileExtention = ".servinfo",
                                 .FileType = "serverinfo",
                                 .File_Destionation = ptp.ExportServerInfo ? QString("serverfd") : ptp.Sync_UUid,
                                 .RaiseExceptionWhenNOFiles = raiseWhenNoFiles},
                                fetched);
    fileCount = fetched.FileCount;
    if (result)
        *result = fetched.File;
    if (!downloaded)
        return false;
    try {
        return ImportFetched(Fsession, *this, operations, fetched, ptp.ImpTbls, false);
    } catch (const Exception&) {
        return false;
    }
}
