// Writes the document of a result.
#include "reports/JsonShape.h"
#include "reports/ReportResult.h"
#include "session/BC_Usersession.h"
#include "session/Languages.h"
#include "session/options/Options.h"

#include <QJsonArray>
#include <algorithm>
#include <deque>

namespace {

using KeyNames = QHash<QString, QString>;

constexpr int DefaultMinWidth = 80;

struct TypeTraits
{
    const char* Name;
    int Width;
};
// By ColumnType.
constexpr TypeTraits Traits[] = {{"", 0},         {"string", 120}, {"int", 80},  {"float", 90},
                                 {"string", 100}, {"bool", 80},    {"float", 90}};

QJsonObject ColumnObject(const ReportColumn& column, const QString& caption, const QString& key)
{
    static const JsonShape shape({"text", "datafield", "align", "cellsalign", "HIDDEN", "width", "minwidth", "collevel",
                                  "filterable", "cellsrenderer", "cellclassname", "canshow", "pinned", "IsDynamic"});
    const int width = column.Width && !column.IsHidden ? column.Width : Traits[int(column.Type)].Width;
    const QJsonValue values[] = {caption,
                                 key,
                                 column.Align,
                                 column.CellAlign,
                                 column.IsHidden,
                                 QString::number(width),
                                 column.MinWidth && !column.IsHidden ? column.MinWidth : DefaultMinWidth,
                                 column.Level,
                                 !column.FilterType.isEmpty(),
                                 column.CellsRenderer,
                                 column.CellClassName,
                                 column.CanShow,
                                 column.IsPinned,
                                 column.IsDynamic};
    QJsonObject object;
    shape.Fill(object, [&values](qsizetype index) { return values[index]; });
    if (!column.FilterType.isEmpty())
        object["filtertype"] = column.FilterType;
    return object;
}

QJsonObject DataFieldObject(const ReportColumn& column, const QString& key)
{
    QJsonObject object{{"name", key}, {"itype", int(column.Type)}, {"type", Traits[int(column.Type)].Name}};
    if (!column.Format.isEmpty())
        object["format"] = column.Format;
    return object;
}

QJsonObject Renamed(const QJsonObject& row, const KeyNames& aliases)
{
    QJsonObject renamed;
    for (auto cell = row.begin(); cell != row.end(); ++cell)
        renamed.insert(aliases.value(cell.key(), cell.key()), cell.value());
    return renamed;
}

QJsonArray RowArray(const std::deque<QJsonObject>& rows, const QStringList& withheld, const KeyNames& aliases)
{
    QJsonArray array;
    for (QJsonObject row : rows) {
        for (const QString& key : withheld)
            row.remove(key);
        array << (aliases.isEmpty() ? row : Renamed(row, aliases));
    }
    return array;
}

void PutUnlessEmpty(QJsonObject& document, const char* key, const QJsonArray& array)
{
    if (!array.isEmpty())
        document[key] = array;
}

}  // namespace

KeyNames ReportResult::Aliases() const
{
    if (!FFillData || !Session.Options->ReportsAddAlias || !Session.Languages)
        return {};
    TBC_Languages* english = Session.LanguagesList->GetEnglischLang();
    if (!english)
        english = &Session.LanguagesList->GetItem(0);

    KeyNames aliases;
    QSet<QString> taken;
    int duplicates = 0;
    for (const ReportColumn& column : Columns) {
        if (aliases.contains(column.Field))
            continue;
        const QString caption = column.Text.In(Session).trimmed();
        const int tag = caption.isEmpty() ? -1 : Session.Languages->TagByStatment(caption);
        QString alias = tag < 0 ? QString() : english->StatmentByTag(tag).replace(u' ', u'_').remove(u'.');
        if (alias.isEmpty())
            alias = column.Field;
        if (taken.contains(alias))
            alias += u'_' + QString::number(++duplicates);
        taken << alias;
        aliases[column.Field] = alias;
    }
    return aliases;
}

QJsonObject ReportResult::Header(const KeyNames& aliases) const
{
    QStringList captions;
    for (const ReportColumn& column : Columns)
        captions << (column.IsPermitted ? column.Text.In(Session) : QString());

    // A form is searched again and again with the same columns, and the header is much dearer to write than to
    // compare; it follows from the columns, their captions and the keys alone.
    struct Written
    {
        ReportColumns Columns;
        QStringList Captions;
        KeyNames Aliases;
        QJsonObject Header;
    };
    constexpr std::size_t Kept = 8;
    thread_local std::deque<Written> written;
    const auto same = std::ranges::find_if(written, [&](const Written& header) {
        return header.Captions == captions && header.Aliases == aliases && header.Columns == Columns;
    });
    if (same != written.end()) {
        std::rotate(written.begin(), same, same + 1);
        return written.front().Header;
    }

    QJsonArray columns;
    QJsonArray dataFields;
    for (qsizetype index = 0; index < Columns.size(); ++index) {
        const ReportColumn& column = Columns[index];
        if (!column.IsPermitted)
            continue;
        const QString key = aliases.value(column.Field, column.Field);
        columns << ColumnObject(column, captions[index], key);
        if (column.Type != ColumnType::NoData)
            dataFields << DataFieldObject(column, key);
    }
    QJsonObject header;
    PutUnlessEmpty(header, "columns", columns);
    PutUnlessEmpty(header, "datafields", dataFields);
    if (written.size() == Kept)
        written.pop_back();
    written.push_front({Columns, captions, aliases, header});
    return header;
}

QJsonObject ReportResult::HeaderToJson() const
{
    return Header({});
}

QStringList ReportResult::Withheld(const ReportColumns& columns)
{
    QStringList withheld;
    for (const ReportColumn& column : columns) {
        if (!column.IsPermitted)
            withheld << column.Field << column.OwnTotals;
    }
    return withheld;
}

QJsonObject ReportResult::ToJson() const
{
    const QStringList withheld = Withheld(Columns);
    QJsonArray totals;
    for (const Total& total : Totals) {
        if (!withheld.contains(total.Name, Qt::CaseInsensitive))
            totals << QJsonObject{{"controlname", total.Name}, {"controlcaption", total.Text}, {"val", total.Value}};
    }

    const KeyNames aliases = Aliases();
    QJsonObject document = Header(aliases);
    if (FFillData) {
        PutUnlessEmpty(document, "DATA", RowArray(Data, withheld, aliases));
        PutUnlessEmpty(document, "SECDATA", RowArray(SecData, withheld, {}));
    }
    PutUnlessEmpty(document, "totals", totals);
    return document;
}

void ReportResult::FixColVisibilityByColLevel(QJsonObject& document, int wantedLevel)
{
    if (wantedLevel == FullDetail || !document.contains("columns"))
        return;
    QJsonArray columns = document["columns"].toArray();
    for (QJsonValueRef stored : columns) {
        QJsonObject column = stored.toObject();
        if (column["collevel"].toInt() > wantedLevel)
            column["HIDDEN"] = true;
        stored = column;
    }
    document["columns"] = columns;
}
