#include "reports/form/JsonHelper.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr char Visibility[] = "ControlReportVisibility";
constexpr char SpecialVisibility[] = "ControlSpecialVisibility";

}  // namespace

TJsonHelper::Node TJsonHelper::Node::FromJson(QJsonObject keys, const char* childrenKey)
{
    Node node{keys};
    for (const QJsonValue& child : keys.value(childrenKey).toArray())
        node.Children.push_back(FromJson(child.toObject(), "SubControls"));
    return node;
}

QJsonObject TJsonHelper::Node::ToJson(const char* childrenKey) const
{
    QJsonArray children;
    for (const Node& child : Children)
        children << child.ToJson("SubControls");
    QJsonObject keys = Keys;
    if (!children.isEmpty() || keys.contains("catname"))
        keys[childrenKey] = children;
    return keys;
}

void TJsonHelper::clear()
{
    FOpenGroups.clear();
    FDocument.clear();
    FCats.clear();
    FDeclared.clear();
}

void TJsonHelper::parse(const QString& text, bool skipInvisible, int wantedControlLevel)
{
    if (!text.isEmpty()) {
        clear();
        for (const QJsonValue& category : QJsonDocument::fromJson(text.toUtf8()).object().value("cat").toArray())
            FDocument.push_back(Node::FromJson(category.toObject(), "controls"));
    }
    FCats.clear();
    for (Node& node : FDocument) {
        const bool visible = SettleVisibility(node.Children, wantedControlLevel);
        node.Keys[Visibility] = visible;
        if (node.Children.empty() || (skipInvisible && !visible))
            continue;
        TControlsCat& category = *FCats.emplace_back(std::make_unique<TControlsCat>(*this));
        category.CatName = node.Keys.value("catname").toString();
        category.CatCaption = node.Keys.value("catcaption").toString();
        category.visible = visible;
        category.groupid = node.Keys.value("CatGroupID").toInt();
        category.group_name = node.Keys.value("CatGroupName").toString();
        MakeControls(node.Children, category.Controls, skipInvisible);
    }
}

bool TJsonHelper::IsVisible(const Node& control) const
{
    return control.Keys[Visibility].toBool() &&
           (!IncludeSpecialVisible || control.Keys[SpecialVisibility].toBool(true));
}

// Answers whether one of them shows. A group shows when one of its members does.
bool TJsonHelper::SettleVisibility(std::vector<Node>& controls, int wantedLevel)
{
    bool anyVisible = false;
    for (Node& control : controls) {
        if (!control.Children.empty()) {
            const bool visible = SettleVisibility(control.Children, wantedLevel);
            control.Keys[Visibility] = visible;
            control.Keys[SpecialVisibility] = visible;
        } else if (wantedLevel != FullDetail && control.Keys.value("ControlLevel").toInt() > wantedLevel) {
            control.Keys[Visibility] = false;
        }
        anyVisible |= IsVisible(control);
    }
    return anyVisible;
}

void TJsonHelper::MakeControls(const std::vector<Node>& from, TJsonControls& into, bool skipInvisible) const
{
    for (const Node& node : from) {
        if (skipInvisible && !IsVisible(node))
            continue;
        TJsonControl& control = *into.emplace_back(std::make_unique<TJsonControl>(*this));
        control.ReadKeys(node.Keys);
        MakeControls(node.Children, control.SubControls, skipInvisible);
    }
}

void TJsonHelper::ControlsToJson()
{
    for (Node& category : FDocument)
        WriteValues(category.Children);
}

void TJsonHelper::WriteValues(std::vector<Node>& controls) const
{
    for (Node& node : controls) {
        if (const TJsonControl* control = GetControl(node.Keys.value("controlname").toString()))
            control->WriteValues(node.Keys);
        WriteValues(node.Children);
    }
}

QJsonObject TJsonHelper::AsJsonObject() const
{
    QJsonArray categories;
    for (const Node& category : FDocument)
        categories << category.ToJson("controls");
    return {{"cat", categories}};
}

QString TJsonHelper::AsString(bool withControlsValues)
{
    if (withControlsValues)
        ControlsToJson();
    return QString::fromUtf8(QJsonDocument(AsJsonObject()).toJson(QJsonDocument::Compact));
}

QJsonObject TJsonHelper::ToJson() const
{
    QJsonArray categories;
    for (const auto& category : FCats)
        categories << category->ToJson();
    return {{"cat", categories}};
}

TJsonControl* TJsonHelper::GetControl(const QString& name) const
{
    for (const auto& category : FCats) {
        if (TJsonControl* control = category->ControlByName(name))
            return control;
    }
    return nullptr;
}

QVariant TJsonHelper::GetControlValue(const QString& name, const QVariant& fallback) const
{
    const TJsonControl* control = GetControl(name);
    const QVariant value = control ? control->value() : QVariant();
    return value.isValid() ? value : fallback;
}

void TJsonHelper::SetControlValue(const QString& name, const QVariant& value)
{
    if (TJsonControl* control = GetControl(name))
        control->SetValue(value);
}

int TJsonHelper::CatCountVisible() const
{
    return int(std::ranges::count_if(FCats, [](const auto& category) { return category->visible; }));
}

TControlsCat* TJsonHelper::CategorieByName(const QString& name) const
{
    const auto found = std::ranges::find_if(FCats, [&](const auto& category) { return category->CatName == name; });
    return found == FCats.end() ? nullptr : found->get();
}

QList<TJsonControl*> TJsonHelper::Leaves() const
{
    QList<TJsonControl*> leaves;
    for (const auto& category : FCats)
        leaves += category->Leaves();
    return leaves;
}

QList<TJsonControl*> TJsonHelper::GetCustomFieldControls(const TControlsCat* category) const
{
    QList<TJsonControl*> controls = category ? category->Leaves() : Leaves();
    controls.removeIf([](const TJsonControl* control) { return control->TableName.isEmpty(); });
    return controls;
}
