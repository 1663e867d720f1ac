// The one condition of its own that a user can give a column: two comparisons of numbers, one of text, or a date range.
#pragma once

#include "Grids/table/GridFilter.h"

#include <QWidget>

#include <optional>

class GridButton;
class QCheckBox;
class QDateEdit;
class QLineEdit;

class GridCustomFilter : public QWidget
{
    Q_OBJECT
public:
    GridCustomFilter();

    /// Shows the column's first condition that is no picked value.
    void Load(const TQorvanGridCol& col);
    /// Whether the user has chosen a comparison or a bound.
    bool IsSet() const;
    /// Nothing when none is set, or the column's type takes none.
    std::optional<TQorvanGridFilterObj> Condition() const;

signals:
    void Changed();

private:
    struct Comparison
    {
        GridButton* Btn = nullptr;
        QLineEdit* Edit = nullptr;
        std::optional<TEquationOperation> Oper;
    };
    struct Bound
    {
        QCheckBox* Tick = nullptr;
        QDateEdit* Edit = nullptr;

        Extended Days() const;
        void Set(Extended days, bool ticked);
    };

    QWidget* MakeComparison(Comparison& comparison, const QString& name, QLineEdit* edit);
    QWidget* MakeBound(Bound& bound, const QString& name);
    void ChooseOper(Comparison& comparison);
    void ChooseJoin();
    void SetOper(Comparison& comparison, std::optional<TEquationOperation> oper);
    void SetJoin(bool isOr);
    void Show(const TQorvanGridFilterObj& condition);
    bool IsNumeric() const { return FType == dtInteger || FType == dtFloat; }
    bool IsText() const;

    TColDataType FType = dtDefualt;
    Comparison FFirst;
    Comparison FSecond;
    Comparison FText;
    Bound FFrom;
    Bound FTo;
    GridButton* FJoin;
    bool FJoinIsOr = false;
    QWidget* FNumbersPage;
    QWidget* FTextPage;
    QWidget* FDatesPage;
};
