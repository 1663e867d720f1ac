#include "core/ui/QorvanFrame.h"

#include "core/QorvanGlobalProcs.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

template <typename Widget>
Widget* ChildNamed(const QWidget& frame, const QString& name)
{
    const QRegularExpression anyCase(QRegularExpression::anchoredPattern(name),
                                     QRegularExpression::CaseInsensitiveOption);
    return frame.findChildren<Widget*>(anyCase).value(0);
}

}  // namespace

TQorvanFrame::TQorvanFrame(QWidget* owner) : QFrame(owner)
{
    resize(320, 69);
}

void TQorvanFrame::Clear()
{
    if (auto* edit = ChildNamed<QLineEdit>(*this, "edt"))
        edit->clear();
}

void TQorvanFrame::SetFocus()
{
    setFocus();
    if (auto* edit = ChildNamed<QWidget>(*this, "edt"))
        edit->setFocus();
}

QString TQorvanFrame::Caption() const
{
    const auto* label = ChildNamed<QLabel>(*this, "lbl_caption");
    return FCaption.isEmpty() && label ? label->text() : FCaption;
}

int TQorvanFrame::CaptionWidth()
{
    if (const auto* label = ChildNamed<QLabel>(*this, "lbl_caption"))
        FCaptionWidth = std::max(FCaptionWidth, label->fontMetrics().horizontalAdvance(label->text()) + 5);
    return FCaptionWidth;
}

QString TQorvanFrame::SQLValue()
{
    QString value;
    emit OnGetValue();
    if (OnGetSqlValue)
        OnGetSqlValue(*this, value);
    return value;
}

void TQorvanFrame::SetSQLValue(const QString& value)
{
    IsChanged = false;
    FSQLValue = value;
    emit OnSetValue();
    if (OnSetSqlValue) {
        QString copy = value;
        OnSetSqlValue(*this, copy);
    }
}

QString TQorvanFrame::TXTValue()
{
    emit OnGetValue();
    return {};
}

// "1,200" and "12.0" are whole numbers too.
int TQorvanFrame::Value()
{
    return StrToIntDefEx(SQLValue(), 0);
}

void TQorvanFrame::SetOnGetFloatValue(const TOnGetFloatValue& handler)
{
    FOnGetFloatValue = handler;
    for (TQorvanFrame* frame : findChildren<TQorvanFrame*>())
        frame->FOnGetFloatValue = handler;
}

void TQorvanFrame::SetOnSetFloatValue(const TOnSetFloatValue& handler)
{
    FOnSetFloatValue = handler;
    for (TQorvanFrame* frame : findChildren<TQorvanFrame*>())
        frame->FOnSetFloatValue = handler;
}

void TQorvanFrame::Changed()
{
    IsChanged = true;
    emit OnChange();
    emit ChangeTriggered();
}
