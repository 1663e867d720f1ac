#include "reports/form/JsonControl.h"

#include "platform/Numbers.h"
#include "reports/form/JsonHelper.h"

#include <QJsonArray>
#include <cmath>

namespace {

constexpr double LastDay = 2'958'466;  // the end of the year 9999

TJsonControl* Find(const TJsonControls& controls, const QString& name)
{
    for (const auto& control : controls) {
        if (control->Controlname.compare(name, Qt::CaseInsensitive) == 0)
            return control.get();
        if (TJsonControl* inner = Find(control->SubControls, name))
            return inner;
    }
    return nullptr;
}

int CountByType(const TJsonControls& controls, int type)
{
    return int(std::ranges::count_if(
        controls, [&](const auto& control) { return type == ControlKind::Any || control->ControlType == type; }));
}

int CountByVisible(const TJsonControls& controls, bool isVisible)
{
    return int(std::ranges::count_if(controls, [&](const auto& control) { return control->visible() == isVisible; }));
}

void CollectLeaves(const TJsonControls& controls, QList<TJsonControl*>& leaves)
{
    for (const auto& control : controls) {
        if (control->ControlType == ControlKind::Group)
            CollectLeaves(control->SubControls, leaves);
        else
            leaves << control.get();
    }
}

QJsonArray AsArray(const TJsonControls& controls)
{
    QJsonArray array;
    for (const auto& control : controls)
        array << control->ToJson();
    return array;
}

std::optional<double> NumberOf(const QVariant& value)
{
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber && std::isfinite(number) ? std::optional(number) : std::nullopt;
}

bool FlagOf(const QVariant& value)
{
    return value.toString().compare(u"true", Qt::CaseInsensitive) == 0 || NumberOf(value).value_or(0) != 0;
}

DateTime MomentOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<DateTime>())
        return value.value<DateTime>();
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return DateTime(value.toDateTime());
    const auto days = NumberOf(value);
    return days && std::abs(*days) < LastDay ? DateTime::FromDays(*days) : Now();
}

}  // namespace

QList<int> ListedIntegers(const QString& text)
{
    QList<int> numbers;
    for (const QString& item : text.split(u',')) {
        bool isInteger = false;
        const int number = item.toInt(&isInteger);
        if (isInteger)
            numbers << number;
    }
    return numbers;
}

QJsonObject TControlItem::ToJson() const
{
    return {{"ItemName", ItemName}, {"ItemValue", ItemValue}, {"ItemSelected", Itemselected}};
}

QVariant TJsonControl::value() const
{
    using namespace ControlKind;
    switch (ControlType) {
    case Frame:
    case Combo:
    case Integer:
    case HiddenInteger:
        return FValInt;
    case MultiCombo:
    case Text:
    case MultiFrame:
    case HiddenText:
        return FValStr;
    case Float:
        return FValFloat;
    case CheckBox:
    case HiddenBoolean:
        return FValBoolean;
    case Date:
    case Time:
        return QVariant::fromValue(WithCheck && !FValBoolean ? DateTime() : ShownMoment());
    default:
        return {};
    }
}

void TJsonControl::SetValue(const QVariant& value)
{
    using namespace ControlKind;
    switch (ControlType) {
    case Frame:
    case Integer:
    case HiddenInteger:
        FValInt = value.toInt();
        break;
    case Combo:
        FValInt = value.toInt();
        Select({FValInt});
        break;
    case MultiCombo:
        FValStr = value.toString();
        Select(ListedIntegers(FValStr));
        break;
    case Text:
    case MultiFrame:
    case HiddenText:
        FValStr = value.toString();
        break;
    case Float:
        FValFloat = NumberOf(value).value_or(0);
        break;
    case CheckBox:
    case HiddenBoolean:
        FValBoolean = FlagOf(value);
        break;
    case Date:
    case Time:
        (ControlType == Date ? FValDate : FValTime) = MomentOf(value);
        if (WithCheck)
            FValBoolean = !ShownMoment().IsZero();
        break;
    }
}

void TJsonControl::Select(const QList<int>& itemValues)
{
    for (TControlItem& item : Items)
        item.Itemselected = itemValues.contains(item.ItemValue);
}

bool TJsonControl::visible() const
{
    return visiblereport && (visibleSpecial || !FHelper.IncludeSpecialVisible);
}

const TControlItem* TJsonControl::itembyval(int itemValue) const
{
    const auto found = std::ranges::find(Items, itemValue, &TControlItem::ItemValue);
    return found == Items.end() ? nullptr : &*found;
}

bool TJsonControl::IsItemChecked(int itemValue) const
{
    const TControlItem* item = itembyval(itemValue);
    return item && item->Itemselected;
}

TJsonControl& TJsonControl::AddSubControl()
{
    return *SubControls.emplace_back(std::make_unique<TJsonControl>(FHelper));
}

TJsonControl* TJsonControl::SubControlByName(const QString& name) const
{
    return Find(SubControls, name);
}

int TJsonControl::SubControlCountByType(int type) const
{
    return CountByType(SubControls, type);
}

int TJsonControl::SubControlCountByVisible(bool isVisible) const
{
    return CountByVisible(SubControls, isVisible);
}

void TJsonControl::ReadKeys(const QJsonObject& keys)
{
    Controlname = keys["controlname"].toString();
    ControlCaption = keys["controlcaption"].toString();
    ControlTag = keys["controltagid"].toInt(ControlTag);
    ControlType = keys["ControlType"].toInt(ControlType);
    ControlExtraInt1 = keys["Frame_Int1"].toInt();
    ControlExtraStr1 = keys["Frame_Str1"].toString();
    WebMultiSelect = keys["WebMultiSelect"].toBool();
    TableName = keys["ControlTableName"].toString();
    WithFilter = keys["ComboWithFilter"].toBool();
    WithCheck = keys["WithCheck"].toBool();
    GroupStyle = keys["GroupStyle"].toInt();
    visiblereport = keys["ControlReportVisibility"].toBool();
    visibleSpecial = keys["ControlSpecialVisibility"].toBool(true);
    WithMultiSelectBtn = keys["WithMultiSelectBtn"].toBool();
    ControlLevel = keys["ControlLevel"].toInt();

    FValInt = keys["IntVal"].toInt();
    FValFloat = keys["FloatVal"].toDouble();
    FValStr = keys["StrVal"].toString();
    FValBoolean = keys["Enabled"].toBool(keys["BoolVal"].toBool());
    FValDate = MomentOf(keys["DateVal"].toVariant());
    FValTime = MomentOf(keys["TimeVal"].toVariant());

    for (const QJsonValue& item : keys["Items"].toArray())
        Items.append({item["ItemName"].toString(), item["ItemValue"].toInt(), item["ItemSelected"].toBool()});
}

void TJsonControl::WriteValues(QJsonObject& keys) const
{
    keys["ControlSpecialVisibility"] = visibleSpecial;
    keys["IntVal"] = FValInt;
    keys["FloatVal"] = FValFloat;
    keys["StrVal"] = FValStr;
    keys["BoolVal"] = FValBoolean;
    keys["DateVal"] = FValDate.Days();
    keys["TimeVal"] = FValTime.Days();
    keys["Frame_Str1"] = ControlExtraStr1;
    keys["Frame_Int1"] = ControlExtraInt1;
    if (keys.contains("Enabled"))
        keys["Enabled"] = FValBoolean;
    if (!keys.contains("Items"))
        return;

    QJsonArray items = keys["Items"].toArray();
    for (QJsonValueRef stored : items) {
        QJsonObject item = stored.toObject();
        if (const TControlItem* own = itembyval(item["ItemValue"].toInt()))
            item["ItemSelected"] = own->Itemselected;
        stored = item;
    }
    keys["Items"] = items;
}

QJsonObject TJsonControl::ToJson() const
{
    QJsonArray items;
    for (const TControlItem& item : Items)
        items << item.ToJson();
    QJsonObject keys{{"controlname", Controlname},
                     {"controlcaption", ControlCaption},
                     {"controltagid", ControlTag},
                     {"ControlType", ControlType},
                     {"WebMultiSelect", WebMultiSelect},
                     {"ControlTableName", TableName},
                     {"ComboWithFilter", WithFilter},
                     {"WithCheck", WithCheck},
                     {"GroupStyle", GroupStyle},
                     {"ControlReportVisibility", visiblereport},
                     {"WithMultiSelectBtn", WithMultiSelectBtn},
                     {"ControlLevel", ControlLevel},
                     {"Items", items},
                     {"SubControls", AsArray(SubControls)}};
    WriteValues(keys);
    return keys;
}

TJsonControl& TControlsCat::AddControl()
{
    return *Controls.emplace_back(std::make_unique<TJsonControl>(FHelper));
}

TJsonControl* TControlsCat::ControlByName(const QString& name) const
{
    return Find(Controls, name);
}

int TControlsCat::ControlCountByType(int type) const
{
    return CountByType(Controls, type);
}

int TControlsCat::ControlCountByVisible(bool isVisible) const
{
    return CountByVisible(Controls, isVisible);
}

QList<TJsonControl*> TControlsCat::Leaves() const
{
    QList<TJsonControl*> leaves;
    CollectLeaves(Controls, leaves);
    return leaves;
}

QJsonObject TControlsCat::ToJson() const
{
    return {{"catname", CatName},         {"catcaption", CatCaption},           {"CatGroupID", groupid},
            {"CatGroupName", group_name}, {"ControlReportVisibility", visible}, {"controls", AsArray(Controls)}};
}
