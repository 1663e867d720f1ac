// The built-in layout: company header, heading, the captioned lines, the tables with their header on every page, the
// totals, and a footer with page numbers. It is laid out once, on A4, and painted at any size.
#pragma once

#include "reports/printing/ReportEngine.h"

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QRectF>

class QPagedPaintDevice;
class QPainter;

class Document
{
public:
    Document(const PrintJob& job, const ReportEngineSetup& setup, Qt::LayoutDirection direction);

    int PageCount() const { return int(FPages.size()); }
    // In points.
    QSizeF PageSize() const;
    QPageLayout PageLayout() const;

    void PaintPage(QPainter& painter, int page, const QSizeF& size) const;
    QImage PageImage(int page, qreal width) const;
    // False when the device refused.
    bool PaintAll(QPagedPaintDevice& device) const;

private:
    struct TextStyle
    {
        qreal Size = 9.5;
        bool Bold = false;
        Qt::Alignment Alignment = Qt::AlignLeft;  // mirrored for right-to-left
        QColor Colour = QColor(0x1A, 0x20, 0x2C);
    };

    // A text, or without one a filled rectangle.
    struct Piece
    {
        QRectF Rect;
        QString Text;
        TextStyle Style;
    };

    struct TableLayout
    {
        qreal FontSize;
        QList<qreal> Widths;
    };

    struct Line
    {
        QString Caption;
        QString Value;
    };

    static QList<Line> LinesOf(const QStringList& texts);
    static QSizeF Measure(const QString& text, const TextStyle& style, qreal width = 1e6);
    struct ColumnWidths
    {
        QList<qreal> Natural;
        QList<qreal> WrappedTitle;  // the values still on one line
        QList<qreal> Narrowest;
        QList<bool> Empty;  // no row has a value in it
    };

    static ColumnWidths WidthsOf(const TReportGrid& grid);
    TableLayout Fit(const TReportGrid& grid, const ColumnWidths& widths, qreal floor) const;

    void AddHeader(const QString& heading);
    void AddLines(const QList<Line>& lines, qreal size);
    void AddTotals(const QList<Line>& lines);
    void AddTable(const TReportGrid& grid, const TableLayout& layout);
    void AddFooters(const QString& heading);

    qreal Width() const;
    QString Variable(const char* path) const;
    // Begins a new page when the height does not fit on this one; answers whether it did.
    bool MakeRoom(qreal height);
    // x counts from the side on which reading starts.
    void Put(qreal x, qreal width, qreal height, const QString& text, const TextStyle& style);
    void Fill(qreal x, qreal width, qreal height, const QColor& colour);
    void PutParagraph(const QString& text, const TextStyle& style);

    const ReportEngineSetup& FSetup;
    Qt::LayoutDirection FDirection;
    bool FLandscape = false;
    QList<QList<Piece>> FPages = {{}};
    qreal FY = 0;
};
