// The columns of a report's result, described as data:
//
//     {KeyColumn("Bill_ID"), TextColumn("BType_Name", 178_tag).AtLevel(5).CheckedList(),
//      AmountColumn("cost", 518_tag).Hidden().OnlyIf(maySeeCosts)}
#pragma once

#include "reports/Caption.h"

#include <QList>
#include <QStringList>

enum class ColumnType
{
    NoData,
    Text,
    Integer,
    Amount,  // rounded to the price decimals
    Date,
    Boolean,
    Rate,  // rounded to the decimals of exchange rates
};

struct ReportColumn
{
    QString Field;  // of the query, and the key in the rows
    Caption Text = {};
    ColumnType Type = ColumnType::Text;
    int Level = FullDetail;
    bool IsHidden = false;  // until the user asks for it
    bool CanShow = true;
    bool IsPermitted = true;
    int Width = 0;  // 0: by the type
    int MinWidth = 0;
    QString Align = QStringLiteral("center");
    QString CellAlign = QStringLiteral("center");
    QString FilterType = QStringLiteral("textbox");  // empty: no filter
    QString Format = {};
    QString CellsRenderer = QStringLiteral("style_func");
    QString CellClassName = {};
    bool IsPinned = false;
    bool IsDynamic = false;      // made from the parameters, such as one for each period
    QStringList OwnTotals = {};  // totals named otherwise that sum this figure; withheld with it, in the rows too

    ReportColumn AtLevel(int level) const { return With(&ReportColumn::Level, level); }
    ReportColumn Hidden(bool hidden = true) const { return With(&ReportColumn::IsHidden, hidden); }
    // Otherwise the grid never shows it, though the rows carry it.
    ReportColumn ShowIf(bool canShow) const { return With(&ReportColumn::CanShow, canShow); }
    // For rights. Otherwise the column, its values and the total of its name are absent from the result.
    ReportColumn OnlyIf(bool permitted) const { return With(&ReportColumn::IsPermitted, permitted); }
    ReportColumn WithTotal(const QString& name) const
    {
        return With(&ReportColumn::OwnTotals, OwnTotals + QStringList{name});
    }
    ReportColumn Wide(int width) const { return With(&ReportColumn::Width, width); }
    ReportColumn AtLeast(int minWidth) const { return With(&ReportColumn::MinWidth, minWidth); }
    ReportColumn Aligned(const QString& side) const
    {
        return With(&ReportColumn::Align, side).With(&ReportColumn::CellAlign, side);
    }
    ReportColumn CheckedList() const { return With(&ReportColumn::FilterType, "checkedlist"); }
    ReportColumn NoFilter() const { return With(&ReportColumn::FilterType, QString()); }
    ReportColumn Pinned() const { return With(&ReportColumn::IsPinned, true); }
    ReportColumn Dynamic() const { return With(&ReportColumn::IsDynamic, true); }

    bool operator==(const ReportColumn&) const = default;

    template <class Member, class Value>
    ReportColumn With(Member ReportColumn::*member, const Value& value) const
    {
        ReportColumn changed = *this;
        changed.*member = value;
        return changed;
    }
};
using ReportColumns = QList<ReportColumn>;

// It carries what the client needs and does not show: a record's id, the row's style.
ReportColumn KeyColumn(const QString& field);
ReportColumn TextColumn(const QString& field, const Caption& caption);
ReportColumn IntegerColumn(const QString& field, const Caption& caption);
ReportColumn AmountColumn(const QString& field, const Caption& caption);
ReportColumn DateColumn(const QString& field, const Caption& caption);
ReportColumn BooleanColumn(const QString& field, const Caption& caption);
ReportColumn RateColumn(const QString& field, const Caption& caption);
