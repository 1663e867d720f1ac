#include "reports/controls/Controls.h"

#include "core/sql/Conditions.h"
#include "reports/form/ReportForm.h"
#include "reports/form/ReportValues.h"

void CheckControl::Add(ReportForm& form) const
{
    form.CheckBox(Name, Text, Value, {.Level = Level, .Visible = Visible});
}

bool CheckControl::Read(const ReportValues& values) const
{
    return values.Flag(Name, Missing);
}

void IntegerControl::Add(ReportForm& form) const
{
    form.Integer(Name, Text, Value, {.Level = Level, .Visible = Visible});
}

int IntegerControl::Read(const ReportValues& values) const
{
    return values.Integer(Name, Missing);
}

void NumberControl::Add(ReportForm& form) const
{
    form.Number(Name, Text, 0, {.Level = Level, .Visible = Visible});
}

Extended NumberControl::Read(const ReportValues& values) const
{
    return values.Number(Name);
}

void TextControl::Add(ReportForm& form) const
{
    form.Text(Name, Text, {}, {.Level = Level, .Visible = Visible});
}

QString TextControl::Read(const ReportValues& values) const
{
    return values.Text(Name);
}

void ChoiceControl::Add(ReportForm& form, const TControlItems& items) const
{
    const ControlOptions options{.Level = Level, .Visible = Visible};
    Multi ? form.CheckList(Name, Text, items, options) : form.List(Name, Text, items, options);
}

int ChoiceControl::Read(const ReportValues& values) const
{
    return values.Integer(Name, Missing);
}

bool ChoiceControl::IsChecked(const ReportValues& values, int item) const
{
    return values.IsChecked(Name, item);
}

IdList ChoiceControl::Ticked(const ReportValues& values) const
{
    return values.Ids(Name);
}

void GroupingControl::Add(ReportForm& form, const TControlItems& items, bool visible) const
{
    if (Group)
        form.OpenGroup(Group, GroupLayout::Box);
    form.CheckList(Name, Text, items, {.Level = Level, .Visible = visible, .Style = Style});
    if (Group)
        form.CloseGroup();
}

bool GroupingControl::By(const ReportValues& values, int choice) const
{
    return values.IsChecked(Name, choice);
}

IdList GroupingControl::Chosen(const ReportValues& values) const
{
    return values.Ids(Name);
}

QList<Sql> GroupingControl::Keys(const ReportValues& values, std::span<const GroupKey> keys) const
{
    return Keys(keys, [&](int choice) { return By(values, choice); });
}

QList<Sql> GroupingControl::Keys(std::span<const GroupKey> keys, const std::function<bool(int choice)>& ticked)
{
    QList<Sql> columns;
    for (const GroupKey& key : keys) {
        if (ticked(key.Choice))
            columns << key.Column;
    }
    return columns;
}

QList<Sql> GroupingControl::Shown(std::span<const GroupKey> keys, const std::function<bool(int choice)>& ticked)
{
    QList<Sql> columns;
    for (const GroupKey& key : keys) {
        if (ticked(key.Choice))
            columns << Sql(*key.Shown.Text != 0 ? key.Shown : key.Column);
    }
    return columns;
}

void RangeControls::Add(ReportForm& form) const
{
    const ControlOptions options{.Level = Level};
    form.OpenGroup(Group, GroupLayout::TwoEdits);
    if (Integers) {
        form.Integer(From, FromText, 0, options);
        form.Integer(To, ToText, 0, options);
    } else {
        form.Number(From, FromText, 0, options);
        form.Number(To, ToText, 0, options);
    }
    form.CloseGroup();
}

Extended RangeControls::ReadFrom(const ReportValues& values) const
{
    return Integers ? values.Integer(From) : values.Number(From);
}

Extended RangeControls::ReadTo(const ReportValues& values) const
{
    return Integers ? values.Integer(To) : values.Number(To);
}

Sql RangeControls::Where(const ReportValues& values, const Sql& expression) const
{
    return WhereBetween(expression, std::max<Extended>(ReadFrom(values), 0), std::max<Extended>(ReadTo(values), 0));
}
