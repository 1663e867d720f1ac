// The pivot view of a host frame: the distinct texts of one column become columns, the combinations of the row columns
// (or the periods of a date column) become rows, and each cell sums a value column over the rows that meet there.
#pragma once

#include "Grids/GridObjects.h"
#include "Grids/extensions/frame/ViewForm.h"
#include "Grids/table/GridCol.h"
#include "Grids/table/GridRow.h"
#include "platform/DateTime.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class TQorvanStringGrid;

enum TDateGroupingType
{
    dgtYearly,
    dgtMonthly,
    dgtDaily
};

enum TPivotRowType
{
    prtNormalRow,
    prtDateRow,
    prtMonthTotal,
    prtYearTotal,
    prtGrandTotal,
    prtSubTotal
};

enum TPivotColType
{
    pctNormalCol,
    pctXValCol,
    pctValCol,
    pctGrandTotal
};

class TPivotRow : public TQorvanGridRow
{
public:
    void Assign(const TQorvanGridRow& source) override;
    bool IsContainDate(DateTime date) const
    {
        return FPivotRowType == prtDateRow && FFromDate <= date && date <= FToDate;
    }

    TPivotRowType FPivotRowType = prtNormalRow;
    TPivotRow* FYearTotalRow = nullptr;
    TPivotRow* FMonthTotalRow = nullptr;
    DateTime FFromDate, FToDate;
    bool HasData = false;
    bool IsGrandRowTotal = false;
};

class TPivotCol : public TQorvanGridCol
{
public:
    TPivotColType PivotColType = pctNormalCol;
    int PivotIndex = 0;
};

class TQG_PivotForm;

class TPivotSaveElement : public TQorvanGridSaveElement
{
    Q_OBJECT
    Q_PROPERTY(QString XAxies READ XAxies WRITE SetXAxies)
    Q_PROPERTY(QString YAxies READ YAxies WRITE SetYAxies)
    Q_PROPERTY(QString MultiValue READ MultiValue WRITE SetMultiValue)
    Q_PROPERTY(bool ShowRowTotals READ ShowRowTotals WRITE SetShowRowTotals)
    Q_PROPERTY(bool ShowColTotals READ ShowColTotals WRITE SetShowColTotals)
    Q_PROPERTY(bool ShowDatesTotals READ ShowDatesTotals WRITE SetShowDatesTotals)
    Q_PROPERTY(int DateGroupingType READ DateGroupingType WRITE SetDateGroupingType)
public:
    TPivotSaveElement(TQorvanStringGrid& grid, TQG_PivotForm& form);
    ~TPivotSaveElement() override;

    QString XAxies() const;
    void SetXAxies(const QString& name);
    QString YAxies() const;
    void SetYAxies(const QString& names);
    QString MultiValue() const;
    void SetMultiValue(const QString& names);
    bool ShowRowTotals() const;
    void SetShowRowTotals(bool on);
    bool ShowColTotals() const;
    void SetShowColTotals(bool on);
    bool ShowDatesTotals() const;
    void SetShowDatesTotals(bool on);
    int DateGroupingType() const;
    void SetDateGroupingType(int type);
    bool Loading() const { return FLoading; }

protected:
    /// The result grid's own layout comes first.
    void BeginLoad() override;
    void EndLoad() override;

private:
    TQG_PivotForm& Form() const { return *FForm; }

    QPointer<TQG_PivotForm> FForm;
    bool FLoading = false;
};

class TQG_PivotForm : public TQG_ViewForm
{
    Q_OBJECT
public:
    explicit TQG_PivotForm(QWidget* parent = nullptr);
    ~TQG_PivotForm() override;

    /// Offers the grid's columns and takes the saved choices.
    void Prepare();
    void Rebuild() override;

    TQorvanStringGrid& ResultGrid() const { return *grdPivot; }

    QComboBox* cboCols;
    QListWidget* cboValues;
    QListWidget* cboRows;
    QCheckBox* chkColTotal;
    QCheckBox* chkRowTotals;
    QCheckBox* chkShowSubtotals;
    QComboBox* cboDateGrouping;
    QCheckBox* chkShowDateSubTotal;

private:
    friend class TPivotSaveElement;

    struct Choice
    {
        TQorvanGridCol* X = nullptr;
        std::vector<TQorvanGridCol*> Rows;
        std::vector<TQorvanGridCol*> Values;
    };
    Choice Chosen() const;
    static QString MissingChoices(const Choice& choice);
    void ShowWhatActs(const Choice& choice);
    void BuildCols(const Choice& choice, const QStringList& texts);
    void FillKeyMode(const Choice& choice, const QStringList& texts);
    void FillDateMode(const Choice& choice);
    static void Check(QListWidget& list, const QStringList& names);
    static QStringList Checked(const QListWidget& list);

    TQorvanStringGrid* grdPivot;
    QLabel* lblCaption;
    const TQorvanGridLegend* FGrandTotalLegend = nullptr;
    const TQorvanGridLegend* FFixedColLegend = nullptr;
    const TQorvanGridLegend* FYearTotalLegend = nullptr;
    const TQorvanGridLegend* FMonthTotalLegend = nullptr;
    TDateGroupingType FGroupingDateType = dgtMonthly;
    QString FXAxisColName;
    QString FYAxisData;
    QString FDataCols;
    QPointer<TPivotSaveElement> FSaveElement;
    bool FFilling = false;
};

/// Names joined by commas; one that holds a blank, a comma or a double quote stands in double quotes.
QString CommaText(const QStringList& names);
QStringList FromCommaText(const QString& text);
