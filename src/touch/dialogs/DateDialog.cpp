#include "touch/dialogs/DateDialog.h"

#include "platform/Pictures.h"
#include "touch/Layout.h"
#include "touch/QVButton.h"
#include "touch/dialogs/Keypad.h"

namespace {

constexpr int Week = 7;
constexpr int WeeksShown = 6;

TQVButton* StepButton(const QString& name, const QString& icon, const std::function<void()>& step)
{
    TQVButton* button = Named(name, IconButton(icon));
    button->setFocusPolicy(Qt::NoFocus);
    button->AutoRepeat = true;
    QObject::connect(button, &TQVButton::OnClick, button, step);
    return button;
}

class TimeDialog : public TQVDialog
{
public:
    TimeDialog(QTime time, const QString& title)
        : TQVDialog(TfDateTimeDialog::Shared, 360), Hour(time.hour()), Minute(time.minute())
    {
        auto* colon = new TQVPanel(":");
        colon->SetFont({.Size = 30});
        auto* clock =
            new TQVPanel(Row({Spacer(), Dial("Hour", Hour, 24), colon, Dial("Minute", Minute, 60), Spacer()}));
        clock->setLayoutDirection(Qt::LeftToRight);
        Compose(title, Column({clock}), Buttons());
    }

    int Hour;
    int Minute;

private:
    QLayout* Dial(const QString& name, int& value, int limit)
    {
        auto* face = Named("btn" + name, new TQVButton);
        face->setFixedSize(112, 84);
        face->SetFont({.Size = 30});
        face->SetColor(Look::Faded(FStyle.Color, 0.4));
        const auto turnTo = [face, &value, limit](int wanted) {
            value = (wanted + limit) % limit;
            face->SetCaption(QString::number(value).rightJustified(2, '0'));
        };
        turnTo(value);
        connect(face, &TQVButton::OnClick, this, [this, turnTo, &value, limit] {
            if (const auto typed = EditFloatByKeypad(windowTitle(), value, {.WholeNumber = true}))
                turnTo(std::clamp(int(*typed), 0, limit - 1));
        });
        TQVButton* up = StepButton("btn" + name + "Up", "expand_less", [turnTo, &value] { turnTo(value + 1); });
        TQVButton* down = StepButton("btn" + name + "Down", "expand_more", [turnTo, &value] { turnTo(value - 1); });
        up->setFixedWidth(face->width());
        down->setFixedWidth(face->width());
        return Column({up, face, down}, 4);
    }
};

}  // namespace

DialogStyle TfDateTimeDialog::Shared;

TfDateTimeDialog::TfDateTimeDialog(QDate date, const QString& title)
    : TQVDialog(Shared, 420), FHeading(new TQVPanel), FMonth(Named("lblMonth", new TQVPanel))
{
    Compose(title, Column({Heading(), MonthBar(), Days()}, 4), Buttons());
    Choose(date);
}

QLayout* TfDateTimeDialog::Heading()
{
    FHeading->SetFont({.Grow = 4, .Color = Look::PrimaryLight});
    return Row({Grow(FHeading), StepButton("btnToday", "today", [this] { Choose(Today().ToQDate()); })});
}

QLayout* TfDateTimeDialog::MonthBar()
{
    const auto step = [this](const QString& name, const QString& icon, int months) {
        return StepButton(name, icon, [this, months] { Choose(FDate.addMonths(months)); });
    };
    FMonth->SetFont({.Bold = true});
    FMonth->SetAlignment(Qt::AlignHCenter);
    return Row({step("btnPriorYear", "keyboard_double_arrow_left", -12), step("btnPriorMonth", "chevron_left", -1),
                Grow(FMonth), step("btnNextMonth", "chevron_right", 1),
                step("btnNextYear", "keyboard_double_arrow_right", 12)},
               0);
}

QLayout* TfDateTimeDialog::Days()
{
    QList<QWidget*> cells;
    for (int column = 0; column < Week; ++column) {
        const int day = (QLocale().firstDayOfWeek() - 1 + column) % Week + 1;
        auto* name = new TQVPanel(QLocale().dayName(day, QLocale::ShortFormat), Styles::Hint());
        name->SetFont({.Size = 9, .Color = Look::MutedText});
        name->SetAlignment(Qt::AlignHCenter);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        cells.append(name);
    }
    for (int cell = 0; cell < Week * WeeksShown; ++cell) {
        auto* day = new TQVButton({}, Styles::Label());
        day->setFocusPolicy(Qt::NoFocus);
        day->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        day->setMinimumWidth(Look::TouchTarget);
        day->SetAlignment(Qt::AlignHCenter);
        day->SetColorOn(FStyle.Color);
        day->SetBorderColor(Look::PrimaryLight);
        connect(day, &TQVButton::OnClick, this, [this, day] { Choose(FDate.addDays(day->Tag)); });
        FDays.append(day);
        cells.append(day);
    }
    return EvenColumns(Week, cells, 2);
}

void TfDateTimeDialog::Choose(QDate date)
{
    if (date.year() < 1900 || date.year() > 9999)
        date = FDate.isValid() ? FDate : Today().ToQDate();
    FDate = date;
    FHeading->SetCaption(FormatDateTime(LongDateFormat, DateTime(date)));
    FMonth->SetCaption(FormatDateTime("mmmm yyyy", DateTime(date)));

    const QDate first(date.year(), date.month(), 1);
    QDate shown = first.addDays(-((first.dayOfWeek() - QLocale().firstDayOfWeek() + Week) % Week));
    for (TQVButton* day : FDays) {
        const bool inMonth = shown.month() == date.month();
        day->Tag = int(date.daysTo(shown));
        day->setObjectName(inMonth ? QString("day%1").arg(shown.day()) : QString());
        day->SetCaption(QString::number(shown.day()));
        day->SetFont({.Color = inMonth ? Look::Text : QColor(0x71, 0x80, 0x96), .Bold = shown == date});
        day->SetChecked(shown == date);
        day->SetBorders(shown == Today().ToQDate() ? 1 : 0);
        shown = shown.addDays(1);
    }
}

void TfDateTimeDialog::keyPressEvent(QKeyEvent* event)
{
    const int rightwards = isRightToLeft() ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Right:
        return Choose(FDate.addDays(rightwards));
    case Qt::Key_Left:
        return Choose(FDate.addDays(-rightwards));
    case Qt::Key_Down:
        return Choose(FDate.addDays(Week));
    case Qt::Key_Up:
        return Choose(FDate.addDays(-Week));
    case Qt::Key_PageDown:
        return Choose(FDate.addMonths(1));
    case Qt::Key_PageUp:
        return Choose(FDate.addMonths(-1));
    default:
        TQVDialog::keyPressEvent(event);
    }
}

std::optional<DateTime> PickDateDialog(DateTime value, const QString& title)
{
    TfDateTimeDialog dialog((value.Date().IsZero() ? Today() : value).ToQDate(), title);
    return dialog.ShowModal() ? std::optional(DateTime(dialog.Date()).At(value)) : std::nullopt;
}

std::optional<DateTime> PickTimeDialog(DateTime value, const QString& title)
{
    TimeDialog dialog(value.ToQTime(), title);
    if (!dialog.ShowModal())
        return std::nullopt;
    const bool same = dialog.Hour == value.Hour() && dialog.Minute == value.Minute();
    return same ? value : value.At(DateTime::FromTime(dialog.Hour, dialog.Minute));
}
