// The controls of a report's form, each stated once as a constant that the form adds, the plan reads, and a tile or
// the field screen names:
//
//     constexpr CheckControl WithoutVoucher{"CHNo_Bond", 183_tag};
//     WithoutVoucher.Add(form);
//     plan.Select += SqlIf(WithoutVoucher.Read(values), "and Bill_Bonds_ID = 0");
//
// `Value` is what a new form shows. `Missing` is what the plan reads when the filled form lacks the control, as a
// saved tile, a dashboard's parameters or a request of the field screen may; it often differs from `Value`.
#pragma once

#include "core/Tag.h"
#include "core/sql/IdList.h"
#include "core/sql/Sql.h"
#include "platform/DateTime.h"
#include "reports/Caption.h"
#include "reports/form/JsonControl.h"

#include <functional>
#include <span>

class ReportForm;
class ReportValues;

// A control that a saved tile lets its user change, under the name that the tile gives it.
struct TileParameter
{
    QString Control;
    QString Name;
    bool IsDate = false;  // else an integer
};

struct CheckControl
{
    const char* Name;
    Tag Text;
    bool Value = false;
    bool Missing = false;
    int Level = FullDetail;
    bool Visible = true;

    void Add(ReportForm& form) const;
    bool Read(const ReportValues& values) const;
};

struct IntegerControl
{
    const char* Name;
    Tag Text;
    int Value = 0;
    int Missing = 0;
    int Level = FullDetail;
    bool Visible = true;

    void Add(ReportForm& form) const;
    int Read(const ReportValues& values) const;
    TileParameter Tile(const QString& parameter) const { return {Name, parameter}; }
};

struct NumberControl
{
    const char* Name;
    Tag Text;
    int Level = FullDetail;
    bool Visible = true;

    void Add(ReportForm& form) const;
    Extended Read(const ReportValues& values) const;  // 0 when missing
};

struct TextControl
{
    const char* Name;
    Tag Text;
    int Level = FullDetail;
    bool Visible = true;

    void Add(ReportForm& form) const;
    QString Read(const ReportValues& values) const;  // trimmed; empty when missing
};

// A list of one choice, or with `Multi` of several ticked ones. Its items come with Add.
struct ChoiceControl
{
    const char* Name;
    Tag Text;
    int Missing = 0;
    int Level = FullDetail;
    bool Visible = true;
    bool Multi = false;

    void Add(ReportForm& form, const TControlItems& items) const;
    int Read(const ReportValues& values) const;
    // For a multi-choice list.
    bool IsChecked(const ReportValues& values, int item) const;
    IdList Ticked(const ReportValues& values) const;
    TileParameter Tile(const QString& parameter) const { return {Name, parameter}; }
};

// A column that a summary groups by while its choice is ticked, and what the summary shows for it when that is not
// the column itself.
struct GroupKey
{
    int Choice;
    SqlConstant Column;
    SqlConstant Shown = "";
};

// The multi-choice list of what a summary has a row for, in a box of its own unless Group is null.
struct GroupingControl
{
    const char* Name = "ch_GroupBy";
    Tag Text = 196_tag;
    int Level = 10;
    const char* Group = "GroupBox20";
    int Style = 1;

    constexpr GroupingControl WithoutBox() const
    {
        GroupingControl changed = *this;
        changed.Group = nullptr;
        return changed;
    }

    void Add(ReportForm& form, const TControlItems& items, bool visible = true) const;
    bool By(const ReportValues& values, int choice) const;
    IdList Chosen(const ReportValues& values) const;
    // The columns of the ticked choices, in the order of the keys, for a "group by".
    QList<Sql> Keys(const ReportValues& values, std::span<const GroupKey> keys) const;
    // The same, for a caller that has read the choices already.
    static QList<Sql> Keys(std::span<const GroupKey> keys, const std::function<bool(int choice)>& ticked);
    // What the summary shows for the ticked choices, in the same order.
    static QList<Sql> Shown(std::span<const GroupKey> keys, const std::function<bool(int choice)>& ticked);
};

inline constexpr GroupingControl GroupByList;

// Two edits in a group of their own, from and to. An end that is 0 is open.
struct RangeControls
{
    const char* Group;
    const char* From;
    const char* To;
    Tag FromText = 179_tag;
    Tag ToText = 180_tag;
    int Level = FullDetail;
    bool Integers = false;  // else numbers with decimals

    constexpr RangeControls AtLevel(int level) const
    {
        RangeControls changed = *this;
        changed.Level = level;
        return changed;
    }
    constexpr RangeControls Named(const char* group, const char* from, const char* to) const
    {
        return {group, from, to, FromText, ToText, Level, Integers};
    }

    void Add(ReportForm& form) const;
    Extended ReadFrom(const ReportValues& values) const;
    Extended ReadTo(const ReportValues& values) const;
    // "and expression >= from and expression <= to", without the open ends.
    Sql Where(const ReportValues& values, const Sql& expression) const;
};

// The ranges of a bill's total and of its number, which the bill searches share.
inline constexpr RangeControls BillTotalRange{"GroupBox3", "edt_frmVal", "edt_toval"};
inline constexpr RangeControls BillNumberRange{
    "GroupBox4", "edt_FrmBillTid", "edt_ToBillTid", 2843_tag, 2842_tag, FullDetail, true};
