// The answer of a report while it is put together: columns, rows and totals. ToJson gives the document that grids,
// clients and the dashboard read.
#pragma once

#include "core/sql/Query.h"
#include "reports/ReportColumn.h"

#include <QJsonObject>
#include <deque>

// The sum of one field of a query.
struct TRepTotal
{
    QString fieldname;
    Caption fieldcaption = {};
    // Of each run of rows that agree in this field only the last one counts, such as an account's closing balance.
    QString OnChangeField = {};
    // Only the rows that have this value in this field count.
    QString ConditionField = {};
    QString ConditionFieldVal = {};
    Extended res = 0;
};
using TRepTotals = QList<TRepTotal>;

struct WrittenCell
{
    int RowIndex;
    int ColumnIndex;
    int RowCount;
    int ColumnCount;
    const QString& Field;
    DbValue Value;
};

// How the rows of a query become those of a result. All of it may be left out.
struct RowFilling
{
    TRepTotals columnsumtotal = {};
    bool addtotalssumtojson = true;
    // Totals that TotalPro keeps; they follow the sums.
    TRepTotals totalsarray = {};
    std::function<void(TRepTotals& totals, const Row& row)> TotalPro = {};
    bool addtotalarraytojson = true;
    // Both may change the row that was just written. generalpro comes for every row, also when none is kept.
    std::function<void(const WrittenCell& cell, QJsonObject& written)> StylePro = {};
    std::function<void(const Row& row, QJsonObject& written)> generalpro = {};
    // For QryRepToJsonByQry: may change each column that it makes.
    std::function<void(ReportColumn& column, int index, int count)> ColPro = {};
};

class ReportResult
{
public:
    // Without `fillData` the totals are worked out and no row is kept.
    explicit ReportResult(Tu_session& session, ReportColumns columns = {}, bool fillData = true)
        : Session(session), Columns(std::move(columns)), FFillData(fillData)
    {
    }

    void AddColumn(const ReportColumn& column) { Columns << column; }
    void AddRefColumn(const QString& field) { Columns << KeyColumn(field); }
    QJsonObject& AddData() { return Data.emplace_back(); }
    // The rows are written even when the caller asked for the columns alone.
    void KeepRows() { FFillData = true; }
    QJsonObject& AddsecData() { return SecData.emplace_back(); }
    void AddTotal(const QString& name, const Caption& caption, const QString& text);
    // Written as a price.
    void AddTotal(const QString& name, const Caption& caption, Extended value);
    // A count of things, written as a whole number in the company's picture of thousands.
    void AddCount(const QString& name, const Caption& caption, qint64 count);

    // Adds a row for each of the query's, by the columns, and then the totals. A column that the query cannot serve is
    // left out of the rows. Answers the sums, followed by the totals array.
    TRepTotals QryRepToJsonByCol(const TQuery& query, const RowFilling& filling = {});
    // The same, after making a column of each field.
    TRepTotals QryRepToJsonByQry(const TQuery& query, const RowFilling& filling = {});
    // A value as the rows hold it.
    QJsonValue Cell(const DbValue& value, ColumnType type) const;
    // The fields and totals that the user may not see: those of the columns withheld.
    static QStringList Withheld(const ReportColumns& columns);
    QJsonValue Cell(Extended amount) const;

    // With the option ReportsAddAlias, rows are keyed by the English captions.
    QJsonObject ToJson() const;
    QJsonObject HeaderToJson() const;
    // Hides the columns of a document that lie above the level.
    static void FixColVisibilityByColLevel(QJsonObject& document, int wantedLevel);

    struct Total
    {
        QString Name;
        QString Text;
        QString Value;
    };

    Tu_session& Session;
    ReportColumns Columns;
    std::deque<QJsonObject> Data;
    std::deque<QJsonObject> SecData;
    QList<Total> Totals;

private:
    QHash<QString, QString> Aliases() const;
    QJsonObject Header(const QHash<QString, QString>& aliases) const;

    bool FFillData;
};
