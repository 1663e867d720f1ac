#include "touch/dialogs/QVDialog.h"

#include "touch/Containers.h"
#include "touch/Layout.h"

TQVDialog::TQVDialog(const DialogStyle& style, int width, bool sizeable) : FStyle(style)
{
    SetFloating({width, 0}, sizeable);
    if (style.ToolBarColor.isValid())
        SetColor(style.ToolBarColor);
    setLayoutDirection(style.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    setFont(Look::Font(style.FontSize));
}

void TQVDialog::Compose(const QString& title, QLayout* body, QLayout* buttons)
{
    constexpr int Margin = 20;
    QBoxLayout* content = Padded(Column({Grow(body), buttons}, Margin), Margin);
    QBoxLayout* card = Column({Grow(content)}, 0);
    if (!title.trimmed().isEmpty()) {
        card->insertWidget(0, Named("ToolBar", new TQVToolBar(title, Styles::Title())));
        content->setContentsMargins(Margin, 0, Margin, Margin);
    }
    setLayout(card);
    setWindowTitle(title);
    setAccessibleDescription(title);
}

TQVButton* TQVDialog::CancelButton()
{
    auto* cancel = Named("BtnCancel", new TQVButton(FStyle.CancelCaption));
    connect(cancel, &TQVButton::OnClick, this, &QDialog::reject);
    return cancel;
}

QLayout* TQVDialog::Buttons(bool withCancel)
{
    auto* ok = Named("BtnOk", new TQVButton(FStyle.OkCaption, Styles::PrimaryButton()));
    ok->SetColor(FStyle.Color);
    connect(ok, &TQVButton::OnClick, this, &QDialog::accept);
    return withCancel ? EvenColumns(2, {CancelButton(), ok}) : EvenColumns(1, {ok});
}

void TQVDialog::keyPressEvent(QKeyEvent* event)
{
    if (IsEnter(*event))
        accept();
    else if (event->key() == Qt::Key_Escape)
        reject();
    else
        TQVForm::keyPressEvent(event);
}
