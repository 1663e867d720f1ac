// A tool window that changes many cells of one grid column at once: it finds the cells that meet a condition and
// replaces, extends or recalculates their values. It follows the cell that the user selects in any grid.
#pragma once

#include "Grids/GridTypes.h"
#include "platform/Numbers.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QPushButton;
class QStackedWidget;
class TQorvanNumEdit;

class Tfrm_QGAdvanceReplace : public QWidget
{
    Q_OBJECT
public:
    enum ApplyKind
    {
        akWholeColumn,
        akDown,
        akUp
    };
    struct Request
    {
        ApplyKind Apply = akWholeColumn;
        int Replace = 0;    ///< The replace code: 0 to 2 for texts, 0 and 3 to 9 for numbers.
        int Condition = 0;  ///< The condition code, 0 to 9.
        QString NewValue;
        QString ConditionText;
    };

    static Tfrm_QGAdvanceReplace& ShowAdvanceReplace(TQorvanStringGrid& grid, int col, int row);
    static Tfrm_QGAdvanceReplace* Current();

    /// Counts the matching cells and, unless only counting, changes them.
    static int CountAndApply(TQorvanStringGrid& grid, TQorvanGridCol& col, const Request& request, bool countOnly);
    /// V rounded to a multiple of the step: up (7), down (8) or nearest (9). None for a step of 0.
    static std::optional<Extended> RoundToStep(Extended value, Extended step, int code);

    /// What the user chose on the window.
    Request Chosen() const;
    void TakeColumn(TQorvanStringGrid& grid, int col);
    void Apply();

private:
    explicit Tfrm_QGAdvanceReplace();
    void FillColumns();
    void SetPageForType(bool force);
    void UpdateApplyButton();
    void PlaceWindow();
    bool event(QEvent* event) override;

    QPointer<TQorvanStringGrid> FGrid;
    TQorvanGridCol* FCol = nullptr;
    TColDataType FColType = dtDefualt;
    QComboBox* cboColumns;
    QStackedWidget* Pages;
    QComboBox* cboStrReplaceType;
    QComboBox* edtStrNewValue;
    QComboBox* cboStrCondtionType;
    QComboBox* edtStrNewCondtion;
    QComboBox* cboNumReplaceType;
    TQorvanNumEdit* edtNumNewValue;
    QComboBox* cboNumCondtionType;
    TQorvanNumEdit* edtNumNewCondtion;
    QComboBox* cboApplyType;
    QPushButton* btnOK;
};
