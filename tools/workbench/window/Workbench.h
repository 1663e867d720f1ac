// The workbench's window: a table of the company or a report's result in a grid inside its host frame, with the box of
// tables and the box of reports above it, which name them in the user's language and show what is open.
#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QVBoxLayout;
class QJsonObject;
class TBC_Report;
class TQorvanStringGrid;
class Tu_session;

class Workbench : public QWidget
{
public:
    explicit Workbench(Tu_session& session, QWidget* parent = nullptr);

    // The codes with which OpenTable and OpenReport refuse, in the user's language; what is open stays.
    static constexpr int TablesRefused = 41001;
    static constexpr int NoSuchTable = 41002;
    static constexpr int NoSuchReport = 41003;
    static constexpr int ReportRefused = 41004;

    // By the table's name in the database; the box shows its name in the user's language. A table is read raw, past
    // every right, so only the administrator opens one; the other users keep to the reports, which apply theirs. No
    // table shows the password digests. A name that is not one of the company's tables is refused.
    void OpenTable(const QString& name);
    // A report that finds nothing on its form as it stands opens on the first card of a lookup that it leaves empty,
    // which its title names. One that does not exist, or that the user may not run, is refused.
    void OpenReport(int number);

    // Over the window, which stays as it is.
    void Warn(const QString& text);

    TQorvanStringGrid* Grid() const { return FGrid; }
    // Each item holds the table's name in the database, or the report's number.
    QComboBox* Tables() const { return FTables; }
    QComboBox* Reports() const { return FReports; }

private:
    TQorvanStringGrid& NewGrid(const QString& key);
    QString RunOnFirstCard(TBC_Report& report, QJsonObject& result);

    Tu_session& FSession;
    QVBoxLayout* FLayout;
    QComboBox* FTables;
    QComboBox* FReports;
    QPointer<QWidget> FHolder;
    QPointer<TQorvanStringGrid> FGrid;
};
