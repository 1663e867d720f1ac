// The workbench's window: a table of the company or a report's result in a grid inside its host frame, with the box of
// tables and the box of report numbers above it, which show what is open.
#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QSpinBox;
class QVBoxLayout;
class TQorvanStringGrid;
class Tu_session;

class Workbench : public QWidget
{
public:
    explicit Workbench(Tu_session& session, QWidget* parent = nullptr);

    void OpenTable(const QString& name);
    void OpenReport(int number);

    TQorvanStringGrid* Grid() const { return FGrid; }
    QComboBox* Tables() const { return FTables; }
    QSpinBox* Report() const { return FReport; }

private:
    TQorvanStringGrid& NewGrid(const QString& key);

    Tu_session& FSession;
    QVBoxLayout* FLayout;
    QComboBox* FTables;
    QSpinBox* FReport;
    QPointer<QWidget> FHolder;
    QPointer<TQorvanStringGrid> FGrid;
};
