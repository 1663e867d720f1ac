// What the small document forms share: the card with its title and buttons, the course of saving and deleting, and
// the inputs for a currency and for the direction of the money.
#pragma once

#include "core/Tag.h"
#include "platform/Numbers.h"
#include "session/records/ChangeStamps.h"
#include "touch/QVForm.h"
#include "touch/QVPanel.h"

class TDataModule1;
class TFFind;
class TQVButton;
class TQVEdit;
class TQVDateTimePicker;
class TQVToolBar;

class DocumentForm : public TQVForm
{
public:
    // The id of the saved document, 0 when it was deleted, and nothing when the user left it as it was.
    std::optional<int> Run();

    void accept() override;
    void reject() override;

protected:
    DocumentForm(TDataModule1& app, const QString& name, int width);

    void SetBody(QLayout* body);
    void ShowStoredButtons();
    TQVEdit* AmountEdit(const QString& name, Tag caption, int fontSteps) const;
    // A stored amount as the company's amounts are shown everywhere; what the user types stays as typed.
    void ShowAmount(TQVEdit& edit, Extended amount) const;
    TQVDateTimePicker* DatePicker(const QString& name, Tag caption) const;
    // An amount of ten digits or more before the point is most often a slip of the finger: the user confirms it.
    bool IsMeant(const TQVEdit& amount) const;

    // Answers the document's id, or 0 when it was not saved. A refusal that it raises is shown.
    virtual int Save() = 0;
    virtual void AfterSave() {}
    virtual bool MayDelete() const { return false; }
    // Raises when another has saved or deleted the stored document since the form opened it. A save and a delete ask
    // it before any question of theirs, which would be asked in vain.
    virtual void RequireAsOpened(Meant /*meant*/) const {}
    virtual void Delete() {}
    // What the question before a delete names: the kind of document, and what tells it from others of its kind.
    virtual QString Described() const;
    virtual void Print() {}
    // What the user may change, as it stands. Leaving asks first only where it differs from what the form first showed,
    // since nothing else would be lost.
    virtual QStringList Inputs() const = 0;
    // A document that the form was opened to write, such as a cheque that pays a bill, is lost too.
    virtual bool IsOwedDocument() const { return false; }

    void showEvent(QShowEvent* event) override;

    TDataModule1& FApp;
    TQVToolBar* ToolBar;
    TQVButton* BtnPrint;

private:
    void AskAndDelete();
    // Closes the form when the action gives a result. `saves` tells a save, whose failure keeps what was typed, from
    // another change.
    void Finish(const std::function<std::optional<int>()>& action, bool saves = true);

    TQVButton* BtnDelelte;
    std::optional<int> FResult;
    QStringList FShown;
    bool FBusy = false;
};

// A currency with its rate, which follows it.
class CurrencyInput : public TQVPanel
{
public:
    explicit CurrencyInput(TDataModule1& app);

    // Currency 0 is the basic one, and rate 0 the currency's present rate.
    void SetCurrency(int currencyId, Extended rate = 0);
    int Id() const;
    Extended Rate() const;

    TFFind* const FindCurrency;

private:
    TQVEdit* edtCurrEqual;
};

// Whether money is received or paid.
class DirectionInput : public TQVPanel
{
public:
    explicit DirectionInput(const TDataModule1& app, ::Tag caption);

    bool IsPaid() const;
    void SetPaid(bool paid);

private:
    TQVButton* BtnCatch;
    TQVButton* BtnPay;
};
