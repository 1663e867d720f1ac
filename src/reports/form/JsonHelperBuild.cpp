// Writes the categories and controls of a form document.
#include "core/sql/IdList.h"
#include "platform/Exception.h"
#include "reports/form/JsonHelper.h"

#include <QJsonArray>

namespace {

const ControlOptions Hidden{.Visible = false};

QJsonObject ListKeys(const TControlItems& items)
{
    QJsonArray array;
    IdList selected;
    int firstValue = 0;
    for (const TControlItem& item : items) {
        array << item.ToJson();
        if (!item.Itemselected)
            continue;
        selected << item.ItemValue;
        if (firstValue == 0)
            firstValue = item.ItemValue;
    }
    QJsonObject keys{{"Items", array}, {"StrVal", selected.ToText()}};
    if (!selected.isEmpty())
        keys["IntVal"] = firstValue;
    return keys;
}

QJsonObject EditKeys(const char* valueKey, const QJsonValue& value, const ControlOptions& options)
{
    return {{valueKey, value}, {"ControlTableName", options.TableName}, {"WithMultiSelectBtn", options.MultiSelect}};
}

QJsonObject MomentKeys(const char* valueKey, DateTime value, const ControlOptions& options)
{
    return {{valueKey, value.Days()},
            {"Enabled", options.Enabled},
            {"WithCheck", options.WithCheck},
            {"ControlTableName", options.TableName}};
}

}  // namespace

void TJsonHelper::AddCategorie(const QString& name, const QString& caption, int groupId, const QString& groupName)
{
    FOpenGroups.clear();
    FDocument.push_back({{{"catname", name},
                          {"catcaption", caption},
                          {"CatGroupID", groupId},
                          {"CatGroupName", groupName},
                          {"ControlReportVisibility", false}}});
}

TJsonHelper::Node& TJsonHelper::NewControl(int kind, const QString& name, const QString& caption,
                                           const Options& options, const QJsonObject& ownKeys)
{
    if (FDocument.empty())
        throw Exception(QStringLiteral("The control %1 has no category").arg(name));
    QJsonObject keys = ownKeys;
    keys["ControlType"] = kind;
    keys["controlname"] = name.toUpper();
    FDeclared.insert(name.toUpper());
    keys["controlcaption"] = caption;
    keys["GroupStyle"] = kind == ControlKind::MultiFrame ? -1 : options.Style;
    keys["ControlReportVisibility"] = options.Visible;
    keys["ControlSpecialVisibility"] = true;
    keys["ControlLevel"] = options.Level;
    keys["ControlMandatory"] = options.Mandatory;
    Node& parent = FOpenGroups.empty() ? FDocument.back() : *FOpenGroups.back();
    return parent.Children.emplace_back(Node{keys});
}

void TJsonHelper::OpenGroup(const QString& name, const QString& caption, int style, bool visible)
{
    FOpenGroups.push_back(&NewControl(ControlKind::Group, name, caption, {.Visible = visible, .Style = style},
                                      {{"SubControls", QJsonArray()}}));
}

void TJsonHelper::CloseGroup()
{
    if (!FOpenGroups.empty())
        FOpenGroups.pop_back();
}

void TJsonHelper::AddFrame(const QString& name, const QString& caption, int searchTag, const Options& options)
{
    QJsonObject keys{{"controltagid", searchTag},
                     {"Frame_Int1", options.Int1},
                     {"Frame_Str1", options.Str1},
                     {"WebMultiSelect", options.MultiSelect}};
    if (options.Id != -1)
        keys["IntVal"] = options.Id;
    if (!options.Text.isEmpty())
        keys["StrVal"] = options.Text;
    NewControl(ControlKind::Frame, name, caption, options, keys);
}

void TJsonHelper::AddFrameMultiSelect(const QString& name, const QString& caption, int searchTag,
                                      const TControlItems& items, const Options& options)
{
    QJsonObject keys = ListKeys(items);
    keys["controltagid"] = searchTag;
    if (!options.Text.isEmpty())
        keys["StrVal"] = options.Text;
    NewControl(ControlKind::MultiFrame, name, caption, options, keys);
}

void TJsonHelper::AddCombo(const QString& name, const QString& caption, const TControlItems& items,
                           const Options& options)
{
    NewControl(ControlKind::Combo, name, caption, options, ListKeys(items)).Keys["ControlTableName"] =
        options.TableName;
}

void TJsonHelper::AddMultiSelectCombo(const QString& name, const QString& caption, const TControlItems& items,
                                      const Options& options)
{
    NewControl(ControlKind::MultiCombo, name, caption, options, ListKeys(items)).Keys["ComboWithFilter"] =
        options.WithFilter;
}

void TJsonHelper::AddEditText(const QString& name, const QString& caption, const QString& value, const Options& options)
{
    NewControl(ControlKind::Text, name, caption, options, EditKeys("StrVal", value, options));
}

void TJsonHelper::AddEditFloat(const QString& name, const QString& caption, double value, const Options& options)
{
    NewControl(ControlKind::Float, name, caption, options, EditKeys("FloatVal", value, options));
}

void TJsonHelper::AddEditInteger(const QString& name, const QString& caption, int value, const Options& options)
{
    NewControl(ControlKind::Integer, name, caption, options, EditKeys("IntVal", value, options));
}

void TJsonHelper::AddCheckBox(const QString& name, const QString& caption, bool value, const Options& options)
{
    NewControl(ControlKind::CheckBox, name, caption, options, {{"BoolVal", value}});
}

void TJsonHelper::AddType_Date(const QString& name, const QString& caption, DateTime value, const Options& options)
{
    NewControl(ControlKind::Date, name, caption, options, MomentKeys("DateVal", value, options));
}

void TJsonHelper::AddType_Time(const QString& name, const QString& caption, DateTime value, const Options& options)
{
    NewControl(ControlKind::Time, name, caption, options, MomentKeys("TimeVal", value, options));
}

void TJsonHelper::AddIntegerVariable(const QString& name, int value)
{
    NewControl(ControlKind::HiddenInteger, name, {}, Hidden, {{"IntVal", value}});
}

void TJsonHelper::AddStringVariable(const QString& name, const QString& value)
{
    NewControl(ControlKind::HiddenText, name, {}, Hidden, {{"StrVal", value}});
}

void TJsonHelper::AddBooleanVariable(const QString& name, bool value)
{
    NewControl(ControlKind::HiddenBoolean, name, {}, Hidden, {{"BoolVal", value}});
}
