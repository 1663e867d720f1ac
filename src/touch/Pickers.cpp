#include "touch/Pickers.h"

#include "platform/Pictures.h"
#include "touch/Containers.h"
#include "touch/Layout.h"
#include "touch/dialogs/DateDialog.h"
#include "touch/dialogs/Keypad.h"
#include "touch/dialogs/PickList.h"

TQVCustomPicker::TQVCustomPicker(const QString& caption, TQVStyle& style)
    : TQVPanelLabeled(caption, style), FValueLabel(new TQVPanel)
{
    FValueLabel->SetFont(style.Font2);
    SetContent(FValueLabel);
    setFocusPolicy(Qt::TabFocus);
}

TQVButton* TQVCustomPicker::AddOpenButton(const QString& icon)
{
    TQVButton* button = AddButton("btnOpen", icon);
    connect(button, &TQVButton::OnClick, this, [this] { Tapped(); });
    return button;
}

void TQVCustomPicker::Restyle()
{
    FValueLabel->SetFont(ValueFont());
    FValueLabel->SetCaption(Text());
    TQVPanelLabeled::Restyle();
}

TQVComboBox::TQVComboBox(const QString& caption, const QStringList& items, TQVStyle& style)
    : TQVCustomPicker(caption, style), FItems(items)
{
    AddOpenButton("expand_more");
}

void TQVComboBox::SetItems(const QStringList& items)
{
    FItems = items;
    SetItemIndex(-1);
}

void TQVComboBox::SetItemIndex(int index)
{
    Change(FItemIndex, index >= 0 && index < FItems.size() ? index : -1);
}

void TQVComboBox::Tapped()
{
    const auto index = PickFromList(Caption(), FItems, FItemIndex);
    if (!index || *index == FItemIndex)
        return;
    SetItemIndex(*index);
    emit OncbChange();
}

TQVCheckListBox::TQVCheckListBox(const QString& caption, TQVStyle& style)
    : TQVPanelLabeled(caption, style), FList(new TQVScrollBox(nullptr, 2))
{
    FList->widget()->setContentsMargins(0, 0, 0, Look::Gap);
    SetContent(FList);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TQVCheckListBox::AddItem(const QString& text, bool checked)
{
    const int index = Count();
    auto* item = FList->Add(Named(QString("item%1").arg(index), new TQVButton(text, Styles::CheckButton())));
    item->SetChecked(checked);
    item->setEnabled(!ReadOnly());
    connect(item, &TQVButton::OnCheckChange, this, [this, index] { emit OnCheckChange(index); });
    FItems.append(item);
}

void TQVCheckListBox::Clear()
{
    FItems.clear();
    FList->Clear();
}

QList<int> TQVCheckListBox::CheckedIndexes() const
{
    QList<int> indexes;
    for (int index = 0; index < Count(); ++index)
        if (Checked(index))
            indexes.append(index);
    return indexes;
}

void TQVCheckListBox::Restyle()
{
    for (TQVButton* item : FItems)
        item->setEnabled(!ReadOnly());
    TQVPanelLabeled::Restyle();
}

TQVDateTimePicker::TQVDateTimePicker(const QString& caption, TDateTimeKind kind, TQVStyle& style)
    : TQVCustomPicker(caption, style), FKind(kind), FFormat(kind == dtkDate ? "dd-MM-yyyy" : "t"),
      FCheckBox(Named("btnCheck", IconButton({}))), FButton(AddOpenButton(kind == dtkDate ? "event" : "schedule"))
{
    FCheckBox->SetButtonType(btCheckBox);
    FCheckBox->SetColorOn(Qt::transparent);
    FCheckBox->SetChecked(true);
    SetLeading(FCheckBox);
    SetdtShowCheckBox(false);
    connect(FCheckBox, &TQVButton::OnCheckChange, this, [this](bool checked) {
        // A date that counts cannot be "no date".
        if (checked && FKind == dtkDate && dtDate().IsZero())
            SetdtDate(Today());
        Restyle();
        emit OndtChange();
    });
}

void TQVDateTimePicker::SetdtChecked(bool checked)
{
    FCheckBox->SetChecked(checked);
    Restyle();
}

void TQVDateTimePicker::SetdtShowCheckBox(bool show)
{
    FCheckBox->setVisible(show);
    Restyle();
}

QString TQVDateTimePicker::Text() const
{
    if (FKind == dtkDate && dtDate().IsZero())
        return {};
    return FormatDateTime(FMask.isEmpty() ? FFormat : FMask, FValue);
}

TQVFont TQVDateTimePicker::ValueFont() const
{
    TQVFont font = TQVCustomPicker::ValueFont();
    if (!dtChecked())
        font.Color = Look::MutedText;
    return font;
}

void TQVDateTimePicker::Restyle()
{
    FCheckBox->setEnabled(!ReadOnly());
    TQVCustomPicker::Restyle();
}

void TQVDateTimePicker::Tapped()
{
    const auto picked = FKind == dtkDate ? PickDateDialog(FValue, Caption()) : PickTimeDialog(FValue, Caption());
    if (!picked || (*picked == FValue && dtChecked()))
        return;
    FValue = *picked;
    SetdtChecked(true);
    emit OndtChange();
}

TfaSpin::TfaSpin(const QString& caption, TQVStyle& style) : TQVCustomPicker(caption, style)
{
    AddStepButton("btnMinus", "remove", -1);
    AddStepButton("btnPlus", "add", +1);
    SetValue(0);
}

void TfaSpin::AddStepButton(const QString& name, const QString& icon, int direction)
{
    TQVButton* button = AddButton(name, icon);
    button->AutoRepeat = true;
    button->SetFont({.Color = Look::PrimaryLight});
    connect(button, &TQVButton::OnClick, this, [this, direction] { Choose(FValue + direction * FRange.Step); });
}

void TfaSpin::Init(const Range& range, int value)
{
    FRange = range;
    FRange.Max = std::max(range.Min, range.Max);
    SetValue(value);
}

void TfaSpin::Choose(int value)
{
    const int before = FValue;
    SetValue(value);
    if (FValue != before)
        emit OnChange();
}

void TfaSpin::Tapped()
{
    if (const auto value = EditFloatByKeypad(Caption(), FValue, {.WholeNumber = true}))
        Choose(int(*value));
}
