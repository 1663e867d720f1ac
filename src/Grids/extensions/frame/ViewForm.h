// What the pivot and grouping views of a host frame share: the data grid that they follow, rebuilding after each of
// its batch updates while they are shown, and the buttons that switch the frame's views.
#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;
class TQorvanStringGrid;

/// Buttons for the actions, at the start of the panel's row.
void AddViewButtons(QWidget& panel, const QList<QAction*>& actions);

class TQG_ViewForm : public QWidget
{
    Q_OBJECT
public:
    explicit TQG_ViewForm(QWidget* parent = nullptr);
    ~TQG_ViewForm() override;

    TQorvanStringGrid* DataGrid() const { return FDataGrid; }
    void SetDataGrid(TQorvanStringGrid* grid);
    void SetViewActions(const QList<QAction*>& actions) { AddViewButtons(*pnlButtons, actions); }
    virtual void Rebuild() = 0;

    /// The result grid's column chooser.
    QToolButton* SnapButton() const { return btnSnap; }

protected:
    /// Gives the result grid its column chooser, and keeps its layout under the data grid's name.
    void SetResultGrid(TQorvanStringGrid& grid);
    /// What the user made of the result grid's columns outlives the next rebuild, which makes them anew.
    void KeepResultLayout();
    void ApplyResultLayout();
    /// The user's own columns work out their values again over the new rows.
    void RefreshUserCols();

    QPointer<TQorvanStringGrid> FDataGrid;
    QWidget* pnlButtons;
    QToolButton* btnSnap;
    TQorvanStringGrid* FResultGrid = nullptr;

private:
    int FUpdateListener = 0;
};
