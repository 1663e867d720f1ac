#pragma once

// The modal dialogs for a date and for a time of day. Names of days and months come from the default QLocale.

#include "platform/DateTime.h"
#include "touch/dialogs/QVDialog.h"

class TQVPanel;

class TfDateTimeDialog : public TQVDialog
{
    Q_OBJECT

public:
    TfDateTimeDialog(QDate date, const QString& title);

    QDate Date() const { return FDate; }

    // The time dialog shares it.
    static DialogStyle Shared;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLayout* Heading();
    QLayout* MonthBar();
    QLayout* Days();
    void Choose(QDate date);

    QDate FDate;
    TQVPanel* FHeading;
    TQVPanel* FMonth;
    QList<TQVButton*> FDays;
};

// Keeps the value's time of day; a value without a date opens at today. Nothing when cancelled.
std::optional<DateTime> PickDateDialog(DateTime value, const QString& title = {});
// Keeps the value's date.
std::optional<DateTime> PickTimeDialog(DateTime value, const QString& title = {});
