#include "app/documents/DocumentForm.h"

#include "app/DataModule.h"
#include "app/lookup/FindFrame.h"
#include "app/shared/Figures.h"
#include "app/shared/Keyboard.h"
#include "app/shared/Trouble.h"
#include "core/sql/DatabaseError.h"
#include "session/options/Options.h"
#include "touch/Touch.h"

#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTextEdit>

namespace {

bool IsTextInput(const QWidget& widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget))
        return !line->isReadOnly();
    const auto* text = qobject_cast<const QTextEdit*>(&widget);
    return text && !text->isReadOnly();
}

}  // namespace

DocumentForm::DocumentForm(TDataModule1& app, const QString& name, int width)
    : FApp(app), ToolBar(Named("ToolBar", new TQVToolBar({}, app.StyleToolBar))),
      BtnPrint(ToolBar->AddButton("BtnPrint", "print")),
      BtnDelelte(Named("BtnDelelte", new TQVButton(app.TranslateTag(87_tag), "delete", Styles::DangerButton())))
{
    // Owned by the form from the start, so that a form whose document refuses to open leaves nothing behind.
    ToolBar->setParent(this);
    BtnDelelte->setParent(this);
    setObjectName(name);
    SetFloating({width, 0});
    SetColor(ThemeColorBG2());
    AddKeyboardButton(app, *ToolBar);
    BtnPrint->hide();
    BtnDelelte->hide();
    connect(BtnPrint, &TQVButton::OnClick, this, &DocumentForm::Print);
    connect(BtnDelelte, &TQVButton::OnClick, this, &DocumentForm::AskAndDelete);
}

void DocumentForm::SetBody(QLayout* body)
{
    auto* cancel = Named("BtnCancel", new TQVButton(FApp.TranslateTag(1799_tag), "close"));
    auto* ok = Named("BtnOk", new TQVButton(FApp.TranslateTag(117_tag), "check", Styles::PrimaryButton()));
    ok->setMinimumWidth(140);
    connect(cancel, &TQVButton::OnClick, this, &DocumentForm::reject);
    connect(ok, &TQVButton::OnClick, this, &DocumentForm::accept);

    QLayout* buttons = Row({BtnDelelte, Spacer(), cancel, ok});
    setLayout(Column({ToolBar, Grow(Padded(Column({Grow(body), buttons}, Look::Margin)))}, 0));
}

// The keys start in the first field that takes them, not on whatever first takes the focus (a tab bar, a direction).
void DocumentForm::showEvent(QShowEvent* event)
{
    TQVForm::showEvent(event);
    if (const QWidget* focused = focusWidget(); focused && IsTextInput(*focused))
        return;
    for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain())
        if (isAncestorOf(next) && next->isVisibleTo(this) && next->isEnabled() && IsTextInput(*next)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void DocumentForm::ShowStoredButtons()
{
    BtnPrint->show();
    BtnDelelte->show();
}

TQVEdit* DocumentForm::AmountEdit(const QString& name, Tag caption, int fontSteps) const
{
    auto* edit = Named(name, new TQVEdit(FApp.TranslateTag(caption), IT_Float, FApp.StyleEdits));
    edit->SetEditFont(FontLook(fontSteps, PrimaryShade(2), true));
    // Where the bill's summary puts its figures: at the end of the field.
    edit->SetEditAlignment(Qt::AlignRight);
    edit->SetShrinkToFit(true);
    edit->SetText("0");
    return edit;
}

// An amount beyond what the figures keep exactly is shown in full, for the save to refuse it with the largest; so is
// one that the picture would round, so that a save of it as it stands keeps what is stored.
void DocumentForm::ShowAmount(TQVEdit& edit, Extended amount) const
{
    const QString whole = FloatToStr(amount);
    const bool exact = std::fabs(amount) <= LargestExactFigure(FApp.Session.Options->COUNT_AFTER_COMMA_PRICE);
    edit.SetText(exact ? AmountText(FApp.Session, amount) : whole);
    if (FloatToStr(edit.FloatValue()) != whole)
        edit.SetText(whole);
}

bool DocumentForm::IsMeant(const TQVEdit& amount) const
{
    constexpr Extended AmountWorthAQuestion = 1e9;
    const Extended value = amount.FloatValue();
    // One beyond what the figures keep exactly is refused by the save with the largest, which says more.
    const Extended magnitude = std::fabs(value);
    if (magnitude < AmountWorthAQuestion ||
        magnitude > LargestExactFigure(FApp.Session.Options->COUNT_AFTER_COMMA_PRICE))
        return true;
    return ShowDialogMsg(DialogKind::Warning, FApp.Session.Labelled(amount.Caption(), AmountText(FApp.Session, value)) +
                                                  u'\r' + FApp.TranslateTag(7270_tag));
}

TQVDateTimePicker* DocumentForm::DatePicker(const QString& name, Tag caption) const
{
    auto* picker = Named(name, new TQVDateTimePicker(FApp.TranslateTag(caption), dtkDate, FApp.StyleEdits));
    picker->SetMaskDateFormat("dddd dd-MM-yyyy");
    return picker;
}

std::optional<int> DocumentForm::Run()
{
    FShown = Inputs();
    ShowModal();
    return FResult;
}

void DocumentForm::Finish(const std::function<std::optional<int>()>& action, bool saves)
{
    // The second tap of a double tap finds the form at work, or done.
    if (FBusy || FResult)
        return;
    const QScopedValueRollback busy(FBusy, true);
    try {
        FResult = action();
    } catch (const EAccountException& refusal) {
        ShowErrorDialog(refusal.Message());
    } catch (const EDatabaseError& error) {
        // The form stays as it was typed, for the next try once the server or its disk is back.
        const QString trouble = TroubleInWords(FApp.Session, error, saves ? Stopped::Saving : Stopped::Working);
        if (trouble.isEmpty())
            throw;
        ShowErrorDialog(trouble);
    }
    if (!FResult)
        return;
    const auto close = qScopeGuard([this] { TQVForm::accept(); });
    if (*FResult != 0)
        AfterSave();
}

void DocumentForm::accept()
{
    Finish([this] {
        RequireAsOpened(Meant::Saving);
        const int id = Save();
        return id != 0 ? std::optional(id) : std::nullopt;
    });
}

QString DocumentForm::Described() const
{
    return ToolBar->Caption();
}

void DocumentForm::AskAndDelete()
{
    Finish(
        [this]() -> std::optional<int> {
            // The question names the document, so that the user knows what goes.
            if (!MayDelete())
                return {};
            RequireAsOpened(Meant::Deleting);
            if (!ShowDialogMsg(DialogKind::Warning, FApp.TranslateTag(4196_tag) + "\r" + Described()))
                return {};
            Delete();
            return 0;
        },
        false);
}

void DocumentForm::reject()
{
    if ((Inputs() == FShown && !IsOwedDocument()) || ShowDialogMsg(DialogKind::Warning, FApp.TranslateTag(7096_tag)))
        TQVForm::reject();
}

CurrencyInput::CurrencyInput(TDataModule1& app)
    : FindCurrency(Named("FindCurrency", new TFFind(app, SearchTag::Currencies, app.TranslateTag(135_tag)))),
      edtCurrEqual(Named("edtCurrEqual", new TQVEdit(app.TranslateTag(276_tag), IT_Float, app.StyleEdits)))
{
    edtCurrEqual->SetReadOnly(true);
    edtCurrEqual->SetShrinkToFit(true);
    edtCurrEqual->setFixedWidth(130);
    setLayout(Row({Grow(FindCurrency), edtCurrEqual}));
    connect(FindCurrency, &TFFind::OnFind, this,
            [this] { edtCurrEqual->SetFloatValue(FindCurrency->FindResults().floVal); });
}

void CurrencyInput::SetCurrency(int currencyId, Extended rate)
{
    if (currencyId > 0)
        FindCurrency->SetId(currencyId);
    else
        FindCurrency->FillDefault();
    if (rate != 0)
        edtCurrEqual->SetFloatValue(rate);
}

int CurrencyInput::Id() const
{
    return FindCurrency->Id();
}

Extended CurrencyInput::Rate() const
{
    return edtCurrEqual->FloatValue(1);
}

DirectionInput::DirectionInput(const TDataModule1& app, ::Tag caption)
    : BtnCatch(Named("BtnCatch", new TQVButton(app.TranslateTag(29_tag), "south_west", Styles::Segment()))),
      BtnPay(Named("BtnPay", new TQVButton(app.TranslateTag(28_tag), "north_east", Styles::Segment())))
{
    setObjectName("pnlPayType");
    setLayout(Row({new TQVPanel(app.TranslateTag(caption), Styles::Hint()), Grow(BtnCatch), Grow(BtnPay)}));
    SetPaid(false);
}

bool DirectionInput::IsPaid() const
{
    return BtnPay->Checked();
}

void DirectionInput::SetPaid(bool paid)
{
    (paid ? BtnPay : BtnCatch)->SetChecked(true);
}
