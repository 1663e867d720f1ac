// The popup editors of date, time and pick-list columns.
#pragma once

#include "Grids/view/GridEditing.h"

#include <QDate>

class GridButton;
class QLabel;
class QListWidget;

class TQG_DatePickerEditor : public TQorvanGridEditor
{
public:
    explicit TQG_DatePickerEditor(QWidget* parent);

    void DoUpdateContents() override;

private:
    void ShowMonth(QDate month);
    QDate DayAt(int position) const;
    void Pick(int position);

    QDate FMonth;
    QLabel* FTitle;
    QList<QLabel*> FWeekdays;
    QList<GridButton*> FDays;
};

/// Hours, and minutes in steps of five.
class TQG_TimePickerEditor : public TQorvanGridEditor
{
public:
    explicit TQG_TimePickerEditor(QWidget* parent);

    void DoUpdateContents() override;

private:
    GridButton* Choice(const QString& name, const QString& text, std::function<QTime(QTime)> change);
    void ShowTime();

    QList<GridButton*> FHours;
    QList<GridButton*> FMinutes;
    GridButton* FMorning;
    GridButton* FAfternoon;
    GridButton* FDone;
};

/// A tap picks an entry, or ticks it in a multi-selection column.
class GridPickListEditor : public TQorvanGridEditor
{
public:
    explicit GridPickListEditor(QWidget* parent);

    void DoUpdateContents() override;
    QSize sizeHint() const override;

private:
    void Pick(int position);

    QListWidget* FList;
};
