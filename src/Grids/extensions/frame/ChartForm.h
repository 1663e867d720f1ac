// The chart view of a host frame: up to four charts of the grid's rows side by side, each a pie, a donut, an area,
// lines or columns that sum numeric columns per text or per date.
#pragma once

#include "Grids/GridObjects.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QBarSeries;
class QCategoryAxis;
class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QGraphicsSimpleTextItem;
class QLabel;
class QListWidget;
class QPainter;
class QSlider;
class QSplitter;
class TQG_ChartFrame;
class TQorvanStringGrid;

class TChartSaveElement : public TQorvanGridSaveElement
{
    Q_OBJECT
public:
    enum TChartType
    {
        ctPie,
        ctDount,
        ctArea,
        ctLines,
        ctColumns
    };
    Q_ENUM(TChartType)

private:
    Q_PROPERTY(TChartType ChartType READ ChartType WRITE SetChartType)
    Q_PROPERTY(QString XAxies READ XAxies WRITE SetXAxies)
    Q_PROPERTY(QString YAxies READ YAxies WRITE SetYAxies)
    Q_PROPERTY(QString SingleValue READ SingleValue WRITE SetSingleValue)
    Q_PROPERTY(QString MultiValue READ MultiValue WRITE SetMultiValue)

public:
    TChartSaveElement(TQorvanStringGrid& grid, TQG_ChartFrame& frame, int index);
    ~TChartSaveElement() override;

    TChartType ChartType() const;
    void SetChartType(TChartType type);
    QString XAxies() const;
    void SetXAxies(const QString& name);
    QString YAxies() const;
    void SetYAxies(const QString& name);
    QString SingleValue() const;
    void SetSingleValue(const QString& name);
    QString MultiValue() const;
    void SetMultiValue(const QString& names);
    bool Loading() const { return FLoading; }

protected:
    void BeginLoad() override { FLoading = true; }
    void EndLoad() override;

private:
    QPointer<TQG_ChartFrame> FFrame;
    bool FLoading = false;
};

using TChartType = TChartSaveElement::TChartType;

/// One chart over the grid's columns.
class TQG_ChartFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TQG_ChartFrame(QWidget* parent = nullptr);
    ~TQG_ChartFrame() override;

    void SetDataGrid(TQorvanStringGrid* grid);
    /// Offers the grid's columns anew; the first time, takes the saved choices.
    void Prepare(int chartIndex);
    void Redraw();
    void SetChartType(TChartType type);
    TChartType ChartType() const { return FChartType; }
    void DrawChart(QPainter& painter, const QRectF& rect, int fontHeight);
    /// Orders the bars by one value column; the other columns' bars follow its order of texts.
    void SortBars(const QString& colName, bool ascending);

    QComboBox* cboXAxies;
    QComboBox* cboYAxies;
    QComboBox* cboSingleValues;
    QListWidget* cboMultiValues;
    QCheckBox* chkGroupSlice;
    QSlider* ZoomBar;
    QSlider* ScrollBar;
    TQorvanStringGrid* grdPie;

    /// What the chart shows: a label (a text, or a date as days) and the value of each series there.
    struct Shown
    {
        QStringList Labels;
        std::vector<double> Positions;
        std::vector<QString> SeriesNames;
        std::vector<std::vector<double>> Values;  // per series, per label
    };
    const Shown& Data() const { return FShown; }
    QChart& Chart() const;

private:
    friend class TChartSaveElement;

    void Gather();
    void Draw();
    void ApplyZoom();
    // Labels that the chart's room cannot hold whole stand upright, or give way to the legend.
    void FitLabels();
    void NameBars(QCategoryAxis& axis, qreal room);
    // Each bar's figure above its bar, where the figure has room.
    void PlaceBarFigures();
    void ShowPanels();
    static void SelectByName(QComboBox& combo, const QString& name);

    QPointer<TQorvanStringGrid> FDataGrid;
    QChartView* FChartView;
    QWidget* pnlXValues;
    QWidget* pnlYValues;
    QWidget* pnlSingleValues;
    QWidget* pnlMultiValues;
    QWidget* PnlTools;
    QWidget* pnlPie;
    QLabel* lblXAxies;
    std::map<TChartType, QAbstractButton*> FTypeButtons;
    TChartType FChartType = TChartSaveElement::ctPie;
    QPointer<TChartSaveElement> FSaveElement;
    int FChartParentIndex = 0;
    int FUpdateListener = 0;
    int FLastSelectedSlice = -1;
    bool FFilling = false;
    Shown FShown;
    QPointer<QBarSeries> FBars;
    std::vector<QGraphicsSimpleTextItem*> FBarFigures;  // the chart's, one per bar
};

class TChartParentSaveElement;

/// Four chart frames in one of eight arrangements.
class TQG_ChartParentForm : public QWidget
{
    Q_OBJECT
public:
    enum TChartFormType
    {
        cft1Client,
        cft2UpperLower,
        cft2LeftRight,
        cft1Upper2LeftRight,
        cft1Lower2LeftRight,
        cft1Left2UpperLower,
        cft1Right2UpperLower,
        cft4Corrners
    };
    Q_ENUM(TChartFormType)

    explicit TQG_ChartParentForm(QWidget* parent = nullptr);
    ~TQG_ChartParentForm() override;

    void SetDataGrid(TQorvanStringGrid* grid);
    void Prepare();
    void SetChartFormType(TChartFormType type);
    TChartFormType ChartFormType() const { return FChartFormType; }
    /// Charts 1 to 4; another number draws nothing.
    void DrawChart(int chartNo, QPainter& painter, const QRectF& rect, int fontHeight);
    void SetViewActions(const QList<QAction*>& actions);

    TQG_ChartFrame* ChartFrame(int number) const;
    QSplitter* SpliterParent;
    QSplitter* SpliterUpperLeft;
    QSplitter* SpliterLowerRight;

private:
    QPointer<TQorvanStringGrid> FDataGrid;
    std::array<TQG_ChartFrame*, 4> FChartFrames{};
    TChartFormType FChartFormType = cft1Client;
    QPointer<TChartParentSaveElement> FSaveElement;
    QWidget* pnlButtons;
};

class TChartParentSaveElement : public TQorvanGridSaveElement
{
    Q_OBJECT
    Q_PROPERTY(TQG_ChartParentForm::TChartFormType ChartFormType READ ChartFormType WRITE SetChartFormType)
    Q_PROPERTY(int SpliterParentPercent READ SpliterParentPercent WRITE SetSpliterParentPercent)
    Q_PROPERTY(int SpliterUpperLeftPercent READ SpliterUpperLeftPercent WRITE SetSpliterUpperLeftPercent)
    Q_PROPERTY(int SpliterLowerRightPercent READ SpliterLowerRightPercent WRITE SetSpliterLowerRightPercent)
public:
    TChartParentSaveElement(TQorvanStringGrid& grid, TQG_ChartParentForm& form);
    ~TChartParentSaveElement() override;

    TQG_ChartParentForm::TChartFormType ChartFormType() const;
    void SetChartFormType(TQG_ChartParentForm::TChartFormType type);
    int SpliterParentPercent() const;
    void SetSpliterParentPercent(int percent);
    int SpliterUpperLeftPercent() const;
    void SetSpliterUpperLeftPercent(int percent);
    int SpliterLowerRightPercent() const;
    void SetSpliterLowerRightPercent(int percent);

private:
    QPointer<TQG_ChartParentForm> FForm;
};
