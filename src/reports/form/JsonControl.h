// The controls and categories of a report's parameter form, as objects whose values can be read and changed.
#pragma once

#include "platform/DateTime.h"

#include <QJsonObject>
#include <QList>
#include <QVariant>
#include <memory>
#include <vector>

class TJsonHelper;

// The values of ControlType.
namespace ControlKind {
enum Code
{
    Any = -1,
    Frame = 1,
    Combo,
    MultiCombo,
    Text,
    Float,
    Integer,
    MultiFrame,
    CheckBox,
    Date,
    Group,
    Time,
    HiddenInteger,
    HiddenText,
    HiddenBoolean,
};
}

struct TControlItem
{
    QString ItemName;
    int ItemValue = 0;
    bool Itemselected = false;

    QJsonObject ToJson() const;
};
using TControlItems = QList<TControlItem>;

class TJsonControl;
using TJsonControls = std::vector<std::unique_ptr<TJsonControl>>;

class TJsonControl
{
public:
    explicit TJsonControl(const TJsonHelper& form) : FHelper(form) {}

    // An int, double, QString, bool or DateTime, by the kind; invalid for a group. A date or time whose tick box is
    // off is zero.
    QVariant value() const;
    // A date or time comes as DateTime or as a count of days. Zero clears its tick box and any other value ticks it.
    void SetValue(const QVariant& value);
    void SetValue(DateTime value) { SetValue(QVariant::fromValue(value)); }
    bool visible() const;

    const QString& GetStrVal() const { return FValStr; }
    void SetStrVal(const QString& text) { FValStr = text; }
    const QString& GetMultiSelectVal() const { return FMultiSelectVal; }
    void SetMultiSelectVal(const QString& ids) { FMultiSelectVal = ids; }
    // Of a date or time: its tick box, and what it shows whether ticked or not.
    bool GetBoolVal() const { return FValBoolean; }
    DateTime ShownMoment() const { return ControlType == ControlKind::Time ? FValTime : FValDate; }

    TControlItem& AddItem() { return Items.emplace_back(); }
    int ItemCount() const { return int(Items.size()); }
    TControlItem* GetItem(int index) { return &Items[index]; }
    const TControlItem* itembyval(int itemValue) const;
    bool IsItemChecked(int itemValue) const;

    TJsonControl& AddSubControl();
    int SubControlCount() const { return int(SubControls.size()); }
    TJsonControl* GetSub(int index) const { return SubControls.at(index).get(); }
    TJsonControl* SubControlByName(const QString& name) const;
    int SubControlCountByType(int type) const;
    int SubControlCountByVisible(bool isVisible) const;

    // The control's own keys of the form document, without its sub-controls.
    void ReadKeys(const QJsonObject& keys);
    void WriteValues(QJsonObject& keys) const;
    QJsonObject ToJson() const;

    QString Controlname;  // in upper case
    QString ControlCaption;
    int ControlTag = -1;  // the search tag of a frame
    int ControlType = ControlKind::Any;
    int ControlExtraInt1 = 0;
    QString ControlExtraStr1;
    bool WebMultiSelect = false;
    QString TableName;  // "table.column" of a custom field
    bool WithFilter = false;
    bool WithCheck = false;
    int GroupStyle = 0;
    bool visiblereport = false;
    bool visibleSpecial = true;
    bool WithMultiSelectBtn = false;
    int ControlLevel = 0;
    TControlItems Items;
    TJsonControls SubControls;

private:
    void Select(const QList<int>& itemValues);

    const TJsonHelper& FHelper;
    int FValInt = 0;
    double FValFloat = 0;
    QString FValStr;
    QString FMultiSelectVal;
    bool FValBoolean = false;
    DateTime FValDate = Now();
    DateTime FValTime = Now();
};

// A tab of the form.
class TControlsCat
{
public:
    explicit TControlsCat(const TJsonHelper& form) : FHelper(form) {}

    TJsonControl& AddControl();
    int ControlCount() const { return int(Controls.size()); }
    TJsonControl* GetControl(int index) const { return Controls.at(index).get(); }
    // Without regard to case, and inside groups too.
    TJsonControl* ControlByName(const QString& name) const;
    int ControlCountByType(int type) const;
    int ControlCountByVisible(bool isVisible) const;
    // In order, with the members of each group in its place.
    QList<TJsonControl*> Leaves() const;
    QJsonObject ToJson() const;

    QString CatName;
    QString CatCaption;
    bool visible = false;
    int groupid = 0;
    QString group_name;
    TJsonControls Controls;

private:
    const TJsonHelper& FHelper;
};

// The integers of a comma-separated text; whatever else it holds is left out.
QList<int> ListedIntegers(const QString& text);
