#include "Grids/extensions/PickerEditors.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/view/GridControls.h"
#include "core/AccProcs.h"
#include "platform/CommaText.h"
#include "platform/Pictures.h"

#include <QListWidget>

namespace {

constexpr int DaysInWeek = 7;
constexpr int WeeksShown = 6;
constexpr int MinuteStep = 5;

QGridLayout* PanelLayout(QWidget* panel)
{
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(Look::Gap, Look::Gap, Look::Gap, Look::Gap);
    layout->setSpacing(2);
    return layout;
}

GridButton* SquareButton(const QString& name, const QString& icon, std::function<void()> onClick)
{
    auto* button = new GridButton(name, icon, std::move(onClick));
    button->setFixedSize(Look::TouchTarget, Look::TouchTarget - 4);
    return button;
}

}  // namespace

TQG_DatePickerEditor::TQG_DatePickerEditor(QWidget* parent) : TQorvanGridEditor(parent), FTitle(new QLabel)
{
    QGridLayout* layout = PanelLayout(this);
    const auto addTurn = [&](const QString& name, const QString& icon, int months, int column) {
        layout->addWidget(SquareButton(name, icon, [this, months] { ShowMonth(FMonth.addMonths(months)); }), 0, column);
    };
    addTurn("btnPrevYear", "first_page", -12, 0);
    addTurn("btnPrevMonth", "chevron_left", -1, 1);
    addTurn("btnNextMonth", "chevron_right", 1, 5);
    addTurn("btnNextYear", "last_page", 12, 6);
    FTitle->setAlignment(Qt::AlignCenter);
    FTitle->setFont(Look::Font(Look::FontSize, true));
    layout->addWidget(FTitle, 0, 2, 1, 3);

    for (int day = 0; day < DaysInWeek; ++day) {
        QLabel* weekday = FWeekdays.emplace_back(new QLabel);
        weekday->setAlignment(Qt::AlignCenter);
        weekday->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(weekday, 1, day);
    }
    for (int at = 0; at < DaysInWeek * WeeksShown; ++at)
        layout->addWidget(FDays.emplace_back(SquareButton({}, {}, [this, at] { Pick(at); })), 2 + at / DaysInWeek,
                          at % DaysInWeek);
}

void TQG_DatePickerEditor::DoUpdateContents()
{
    TQorvanGridEditor::DoUpdateContents();
    setLocale(FGrid->locale());
    ShowMonth((FCell->AsDate().IsZero() ? Today() : FCell->AsDate()).ToQDate());
}

QDate TQG_DatePickerEditor::DayAt(int position) const
{
    return FMonth.addDays(position - (FMonth.dayOfWeek() - locale().firstDayOfWeek() + DaysInWeek) % DaysInWeek);
}

void TQG_DatePickerEditor::ShowMonth(QDate month)
{
    FMonth = QDate(month.year(), month.month(), 1);
    FTitle->setText(FormatDateTime("mmmm yyyy", DateTime(FMonth), locale()));
    for (int at = 0; at < DaysInWeek; ++at)
        FWeekdays[at]->setText(locale().dayName(DayAt(at).dayOfWeek(), QLocale::NarrowFormat));
    for (int at = 0; at < FDays.size(); ++at) {
        const QDate day = DayAt(at);
        FDays[at]->setObjectName(day.toString(Qt::ISODate));
        FDays[at]->setText(QString::number(day.day()));
        FDays[at]->setEnabled(day.month() == FMonth.month());
        FDays[at]->setChecked(day == FCell->AsDate().ToQDate());
    }
}

// A second tap on the chosen day, as in a double click, closes the calendar.
void TQG_DatePickerEditor::Pick(int position)
{
    if (FDays[position]->isChecked())
        return CloseUp();
    if (Change([&] { FCell->SetAsDate(DateTime(DayAt(position))); }))
        ShowMonth(FMonth);
}

TQG_TimePickerEditor::TQG_TimePickerEditor(QWidget* parent) : TQorvanGridEditor(parent)
{
    constexpr int PerLine = 6;
    QGridLayout* layout = PanelLayout(this);
    for (int at = 0; at < 12; ++at) {
        const QString hour = QString::number(at == 0 ? 12 : at);
        const QString minute = QString::number(at * MinuteStep).rightJustified(2, u'0');
        FHours << Choice("hour" + hour, hour,
                         [at](QTime time) { return QTime(time.hour() / 12 * 12 + at, time.minute()); });
        FMinutes << Choice("minute" + minute, u':' + minute,
                           [at](QTime time) { return QTime(time.hour(), at * MinuteStep); });
        layout->addWidget(FHours.back(), at / PerLine, at % PerLine);
        layout->addWidget(FMinutes.back(), 3 + at / PerLine, at % PerLine);
    }
    FMorning = Choice("btnAm", {}, [](QTime time) { return QTime(time.hour() % 12, time.minute()); });
    FAfternoon = Choice("btnPm", {}, [](QTime time) { return QTime(time.hour() % 12 + 12, time.minute()); });
    FDone = new GridButton(
        "btnSet", "done", [this] { CloseUp(); }, GridButton::Kind::Filled);
    layout->setRowMinimumHeight(2, Look::Margin);
    layout->setRowMinimumHeight(5, Look::Margin);
    layout->addWidget(FMorning, 6, 0);
    layout->addWidget(FAfternoon, 6, 1);
    layout->addWidget(FDone, 6, 3, 1, 3);
}

GridButton* TQG_TimePickerEditor::Choice(const QString& name, const QString& text, std::function<QTime(QTime)> change)
{
    GridButton* button = SquareButton(name, {}, [this, change = std::move(change)] {
        const QTime time = change(FCell->AsTime().ToQTime());
        const DateTime moment = DateTime::FromTime(time.hour(), time.minute());
        if (!FCell->IsEmpty() && moment == FCell->AsTime())
            CloseUp();
        else if (Change([&] { FCell->SetAsTime(moment); }))
            ShowTime();
    });
    button->setText(text);
    return button;
}

void TQG_TimePickerEditor::DoUpdateContents()
{
    TQorvanGridEditor::DoUpdateContents();
    setLayoutDirection(Qt::LeftToRight);
    const bool arabic = FGrid->isRightToLeft();
    FMorning->setText(arabic ? "ص" : "AM");
    FAfternoon->setText(arabic ? "م" : "PM");
    FDone->setText(arabic ? "تم" : "OK");
    ShowTime();
}

void TQG_TimePickerEditor::ShowTime()
{
    const DateTime time = FCell->AsTime();
    const bool given = !FCell->IsEmpty();
    for (int at = 0; at < 12; ++at) {
        FHours[at]->setChecked(given && time.Hour() % 12 == at);
        FMinutes[at]->setChecked(given && time.Minute() == at * MinuteStep);
    }
    FMorning->setChecked(given && time.Hour() < 12);
    FAfternoon->setChecked(given && time.Hour() >= 12);
}

GridPickListEditor::GridPickListEditor(QWidget* parent) : TQorvanGridEditor(parent), FList(new QListWidget)
{
    FList->setFocusPolicy(Qt::NoFocus);
    PrepareGridList(*FList);
    PanelLayout(this)->addWidget(FList);
    connect(FList, &QListWidget::clicked, this, [this](const QModelIndex& index) { Pick(index.row()); });
}

void GridPickListEditor::DoUpdateContents()
{
    TQorvanGridEditor::DoUpdateContents();
    const QStringList chosen = SplitCommaText(FCell->AsString());
    FList->clear();
    for (const GridPickItem& entry : FCell->ColObj().PickList()) {
        auto* item = new QListWidgetItem(entry.Text, FList);
        item->setSizeHint({0, Look::TouchTarget});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (FCell->ColObj().DataType() == dtMultiSelection)
            item->setCheckState(chosen.contains(entry.Text) ? Qt::Checked : Qt::Unchecked);
        else
            item->setSelected(entry.Text == FCell->AsString());
    }
}

QSize GridPickListEditor::sizeHint() const
{
    constexpr int MostLines = 6;
    return {240, std::clamp(FList->count(), 1, MostLines) * Look::TouchTarget + 2 * Look::Gap};
}

void GridPickListEditor::Pick(int position)
{
    QListWidgetItem& picked = *FList->item(position);
    if (FCell->ColObj().DataType() != dtMultiSelection) {
        Change([&] { FCell->SetAsString(picked.text()); });
        return FGrid->SetEditorMode(false);
    }
    picked.setCheckState(picked.checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    QStringList chosen;
    for (int at = 0; at < FList->count(); ++at)
        if (FList->item(at)->checkState() == Qt::Checked)
            chosen << FList->item(at)->text();
    Change([&] { FCell->SetAsString(JoinCommaText(chosen)); });
}
