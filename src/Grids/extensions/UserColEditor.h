// The dialog in which a user adds a column of his own to a grid, or changes one he added: an expression, a yes-or-no
// expression, a list of cases, fields of the data builder, or a column to type into.
#pragma once

#include "Grids/GridTypes.h"

#include <QDialog>

#include <optional>

class GridButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TQorvanGridCol;
class TQorvanGridMultiCaseCol;
class Tframe_DataBuilderColsList;
class Tframe_NumColsList;

class TQGUserColEditor : public QDialog
{
    Q_OBJECT
public:
    enum TFormType
    {
        ftAddUserCol,
        ftEditCol
    };
    enum TColKind
    {
        kindExper,
        kindBoolean,
        kindMultiCase,
        kindDynamicData,
        kindUserInput
    };

    /// Both answer whether the user confirmed.
    static bool AddUserCol(TQorvanStringGrid& grid);
    static bool EditCol(TQorvanGridCol& col);

    TQGUserColEditor(TQorvanStringGrid& grid, TFormType formType, TQorvanGridCol* editingCol);

    TColKind GetColKind() const;
    /// Shows the expression's value in the grid's current row; false when it has none.
    bool UpdatePreview();
    QString DefaultColTitle() const;
    void LoadMultiCase(const TQorvanGridMultiCaseCol& col);
    void SaveMultiCase(TQorvanGridMultiCaseCol& col) const;
    QString PickListText() const;

    QLabel* pnlHeader;
    QTabWidget* PagesMain;
    QLineEdit* edtColumnTitle;
    Tframe_NumColsList* frame_NumColsList;
    QPlainTextEdit* edtExper;
    QLineEdit* edtResult;
    QComboBox* cboMultiCaseLookupCols;
    QComboBox* cboMultiCaseResultType;
    TQorvanStringGrid* grdMultiCaseGrid;
    Tframe_DataBuilderColsList* DataBuilderFrame;
    QComboBox* cboUserInputColType;
    TQorvanStringGrid* grdUserInputPickList;
    QWidget* pnlPickList;
    QCheckBox* chkAllUsersColumn;
    GridButton* btnApplyFilter;
    GridButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Dragging the header moves the dialog.
    void pnlHeaderMouseDown(QPoint globalPos);
    QWidget* MakeExpressionControls();
    QWidget* MakeMultiCasePage();
    QWidget* MakeUserInputPage();
    void InitEditor();
    void InitMultiCase();
    void InitCasesGrid();
    void FillCompareTypes();
    void InitPickListGrid();
    void UpdatePickListPanel();
    void ArrangePage(TColKind kind);
    void PageChanged();
    void InsertVariable();
    void Confirm();
    void ApplyToNew();
    void ApplyToEdited();
    TQorvanGridCol* ChosenLookupCol() const;
    int CurrentUserId() const;

    TQorvanStringGrid& FGrid;
    TFormType FFormType;
    TQorvanGridCol* FEditingCol;
    bool FIsCreating = true;
    std::optional<QPoint> FDragOffset;  // from the dialog's place to the mouse, while the header is dragged
    QString AFormCaption;
    int FCreatedUser = 0;
    QWidget* pnlControls;
    std::map<TColKind, QWidget*> FPages;
};
