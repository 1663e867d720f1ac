// The column chooser: shows, hides, sizes, renames, groups and moves the columns of a grid. Every change acts at once.
#pragma once

#include "Grids/GridTypes.h"
#include "core/ui/QorvanPopupForm.h"

#include <functional>

class GridButton;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSlider;

class TQGColumnSnap : public TQorvanPopupForm
{
    Q_OBJECT
public:
    explicit TQGColumnSnap(QWidget* owner);

    void ShowColSnap(TQorvanStringGrid& grid, QWidget& senderControl);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeList();
    QWidget* MakeButtonsPanel();
    QWidget* MakeRenamePanel();
    QWidget* MakeGroupPanel();
    /// A button that acts on the selected column, and does nothing without one.
    GridButton* ColButton(const QString& name, const QString& icon, std::function<void(TQorvanGridCol&)> action);

    TQorvanGridCol* ColOf(const QListWidgetItem* item) const;
    TQorvanGridCol* SelectedCol() const;
    void FillColumns(const TQorvanGridCol* selected);
    void FillGroupNames();
    void SelectItem();
    void UpdateSnapButtons();
    void ShowWidthTrack(const QListWidgetItem* item);
    void ShowPanel(QWidget* panel);
    void Ticked(const QListWidgetItem& item);
    void TickAll(bool ticked);
    void MoveCol(TQorvanGridCol& col, int step);
    void DeleteCol(TQorvanGridCol& col);
    void ApplyTitle();
    void ApplyGroup();
    bool HandleKey(QObject* watched, const QKeyEvent& event);

    TQorvanStringGrid* FGrid = nullptr;
    const QListWidgetItem* FTrackedItem = nullptr;
    QLineEdit *edtSearchCol, *edtRename;
    QListWidget* chkColumns;
    QSlider* WidthTrack;
    QComboBox* edtGroupName;
    QWidget *FButtonsPanel, *FRenamePanel, *FGroupPanel;
    GridButton *btnAddCol, *btnEditCol, *btnSetDefualts, *btnMoveUp, *btnMoveDown, *btnDeleteCol, *btnStickColumn,
        *btnSkipple;
};
