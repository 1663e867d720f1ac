// A report's parameter form. It is built as a JSON document, which travels to clients and into saved templates, and
// parsed into objects that hold the values.
#pragma once

#include "reports/Caption.h"
#include "reports/form/JsonControl.h"

#include <QSet>

// The values of GroupStyle.
namespace GroupLayout {
enum Code
{
    Stacked = 1,
    ListAndEdit,
    TwoEdits,
    Box,
    EditAndList,
    CheckAndEdit,
};
}

struct ControlOptions
{
    int Level = FullDetail;
    bool Visible = true;
    // Frames: the default record, the two parameters of the lookup, and whether a client may pick several records.
    int Id = -1;
    QString Text = {};
    int Int1 = 0;
    QString Str1 = {};
    bool MultiSelect = false;  // for an edit: it has a button that picks several values
    // Multi-choice lists.
    bool WithFilter = false;
    int Style = 1;
    // Dates and times.
    bool Enabled = true;
    bool WithCheck = true;

    QString TableName = {};
    int Mandatory = 0;
};

class TJsonHelper
{
public:
    TJsonHelper() = default;
    Q_DISABLE_COPY_MOVE(TJsonHelper)

    // Building the document. A control goes into the open group, or else into the last category.
    void AddCategorie(const QString& name, const QString& caption, int groupId = 1, const QString& groupName = {});
    void OpenGroup(const QString& name, const QString& caption, int style, bool visible = true);
    void CloseGroup();
    using Options = ControlOptions;
    void AddFrame(const QString& name, const QString& caption, int searchTag, const Options& options = {});
    void AddFrameMultiSelect(const QString& name, const QString& caption, int searchTag, const TControlItems& items,
                             const Options& options = {});
    void AddCombo(const QString& name, const QString& caption, const TControlItems& items, const Options& options = {});
    void AddMultiSelectCombo(const QString& name, const QString& caption, const TControlItems& items,
                             const Options& options = {});
    void AddEditText(const QString& name, const QString& caption, const QString& value, const Options& options = {});
    void AddEditFloat(const QString& name, const QString& caption, double value, const Options& options = {});
    void AddEditInteger(const QString& name, const QString& caption, int value, const Options& options = {});
    void AddCheckBox(const QString& name, const QString& caption, bool value, const Options& options = {});
    void AddType_Date(const QString& name, const QString& caption, DateTime value, const Options& options = {});
    void AddType_Time(const QString& name, const QString& caption, DateTime value, const Options& options = {});
    void AddIntegerVariable(const QString& name, int value);
    void AddStringVariable(const QString& name, const QString& value);
    void AddBooleanVariable(const QString& name, bool value);

    void clear();
    // Makes the objects anew: from the text, or without one from the document at hand. A text that is no form gives an
    // empty one.
    void parse(const QString& text = {}, bool skipInvisible = false, int wantedControlLevel = FullDetail);
    // Writes the values of the objects into the document.
    void ControlsToJson();
    QJsonObject AsJsonObject() const;
    QString AsString(bool withControlsValues);
    // The objects, where AsJsonObject gives the document.
    QJsonObject ToJson() const;

    // Names are found without regard to case. A missing control is no error.
    TJsonControl* GetControl(const QString& name) const;
    // Whether the form that was built here has a control of this name, also where the document at hand lacks it
    // (above the wanted level, or left out of a stored form). Without a form built here it answers true.
    bool Declares(const QString& name) const { return FDeclared.isEmpty() || FDeclared.contains(name.toUpper()); }
    // Declares a control that this form leaves out, so that it reads as missing.
    void Declare(const QString& name) { FDeclared.insert(name.toUpper()); }
    QVariant GetControlValue(const QString& name, const QVariant& fallback = {}) const;
    void SetControlValue(const QString& name, const QVariant& value);
    void SetControlValue(const QString& name, DateTime value) { SetControlValue(name, QVariant::fromValue(value)); }

    int CatCount() const { return int(FCats.size()); }
    int CatCountVisible() const;
    TControlsCat* GetCat(int index) const { return FCats.at(index).get(); }
    TControlsCat* CategorieByName(const QString& name) const;
    // Every control but the groups, in order.
    QList<TJsonControl*> Leaves() const;
    QList<TJsonControl*> GetCustomFieldControls(const TControlsCat* category = nullptr) const;

    bool IncludeSpecialVisible = true;

private:
    // A category or a control of the document.
    struct Node
    {
        static Node FromJson(QJsonObject keys, const char* childrenKey);
        QJsonObject ToJson(const char* childrenKey) const;

        QJsonObject Keys;
        std::vector<Node> Children = {};
    };

    Node& NewControl(int kind, const QString& name, const QString& caption, const Options& options,
                     const QJsonObject& ownKeys);
    bool IsVisible(const Node& control) const;
    bool SettleVisibility(std::vector<Node>& controls, int wantedLevel);
    void MakeControls(const std::vector<Node>& from, TJsonControls& into, bool skipInvisible) const;
    void WriteValues(std::vector<Node>& controls) const;

    std::vector<Node> FDocument;
    std::vector<Node*> FOpenGroups;
    std::vector<std::unique_ptr<TControlsCat>> FCats;
    QSet<QString> FDeclared;  // in upper case
};
