#pragma once

// The inputs whose value is chosen, not typed: list, check list, date or time, and the integer spin.

#include "platform/DateTime.h"
#include "touch/QVPanelLabeled.h"

class TQVScrollBox;

// An input that shows its value as a text.
class TQVCustomPicker : public TQVPanelLabeled
{
    Q_OBJECT

public:
    virtual QString Text() const = 0;

protected:
    TQVCustomPicker(const QString& caption, TQVStyle& style);

    // Adds a button that does what a tap on the field does.
    TQVButton* AddOpenButton(const QString& icon);
    void Restyle() override;

    TQVPanel* FValueLabel;
};

class TQVComboBox : public TQVCustomPicker
{
    Q_OBJECT

public:
    explicit TQVComboBox(const QString& caption = {}, const QStringList& items = {}, TQVStyle& style = Styles::Input());

    const QStringList& Items() const { return FItems; }
    // Leaves nothing chosen.
    void SetItems(const QStringList& items);
    // -1 is none, and so is any index outside the list.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);
    QString Text() const override { return FItems.value(FItemIndex); }

signals:
    void OncbChange();

protected:
    void Tapped() override;

private:
    QStringList FItems;
    int FItemIndex = -1;
};

class TQVCheckListBox : public TQVPanelLabeled
{
    Q_OBJECT

public:
    explicit TQVCheckListBox(const QString& caption = {}, TQVStyle& style = Styles::Input());

    void AddItem(const QString& text, bool checked = false);
    void Clear();
    int Count() const { return int(FItems.size()); }
    QString Item(int index) const { return FItems.at(index)->Caption(); }
    bool Checked(int index) const { return FItems.at(index)->Checked(); }
    void SetChecked(int index, bool checked) { FItems.at(index)->SetChecked(checked); }
    QList<int> CheckedIndexes() const;

signals:
    void OnCheckChange(int index);

protected:
    void Restyle() override;

private:
    TQVScrollBox* FList;
    QList<TQVButton*> FItems;
};

enum TDateTimeKind
{
    dtkDate,
    dtkTime
};

// Starts at the present moment. Picking a date keeps the time of day, and picking a time keeps the date.
class TQVDateTimePicker : public TQVCustomPicker
{
    Q_OBJECT

public:
    explicit TQVDateTimePicker(const QString& caption = {}, TDateTimeKind kind = dtkDate,
                               TQVStyle& style = Styles::Input());

    TDateTimeKind dtKind() const { return FKind; }
    DateTime dtDateTime() const { return FValue; }
    void SetdtDateTime(DateTime value) { Change(FValue, value); }
    DateTime dtDate() const { return FValue.Date(); }
    void SetdtDate(DateTime date) { SetdtDateTime(date.At(FValue)); }
    DateTime dtTime() const { return FValue.Time(); }
    void SetdtTime(DateTime time) { SetdtDateTime(FValue.At(time)); }

    // Without a check box the value always counts.
    bool dtChecked() const { return FCheckBox->isHidden() || FCheckBox->Checked(); }
    void SetdtChecked(bool checked);
    void SetdtShowCheckBox(bool show);

    // Pictures as for FormatDateTime. The mask, when there is one, is what the field shows; the format is for print.
    const QString& dtFormat() const { return FFormat; }
    void SetdtFormat(const QString& picture) { Change(FFormat, picture); }
    void SetMaskDateFormat(const QString& picture) { Change(FMask, picture); }
    void SetButtonVisible(bool visible) { FButton->setVisible(visible); }
    QString Text() const override;

signals:
    void OndtChange();

protected:
    void Tapped() override;
    TQVFont ValueFont() const override;
    void Restyle() override;

private:
    TDateTimeKind FKind;
    DateTime FValue = Now();
    QString FFormat;
    QString FMask;
    TQVButton* FCheckBox;
    TQVButton* FButton;
};

// Holding a button repeats it; a tap on the value opens the keypad.
class TfaSpin : public TQVCustomPicker
{
    Q_OBJECT

public:
    struct Range
    {
        int Min = 0;
        int Max = 100;
        int Step = 1;
    };

    explicit TfaSpin(const QString& caption = {}, TQVStyle& style = Styles::Input());

    void Init(const Range& range, int value);
    int Value() const { return FValue; }
    void SetValue(int value) { Change(FValue, std::clamp(value, FRange.Min, FRange.Max)); }
    QString Text() const override { return QString::number(FValue); }

signals:
    void OnChange();

protected:
    void Tapped() override;

private:
    void AddStepButton(const QString& name, const QString& icon, int direction);
    void Choose(int value);

    Range FRange;
    int FValue = 0;
};
