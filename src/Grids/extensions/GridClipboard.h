// The grid's clipboard: a copy puts the grid's own format on the clipboard at once and renders text, HTML and a
// picture of the selection only when a program asks for them. A paste reads the own format back and matches its
// columns by name or title.
#pragma once

#include "Grids/table/GridSelection.h"

#include <QImage>
#include <QObject>
#include <QPointer>

class QMimeData;

namespace GridMime {
/// The grid's own format: compact JSON as UTF-16 with a closing zero.
inline const QString Own = QStringLiteral("application/x-qt-windows-mime;value=\"Qorvan Grid Format\"");
/// The HTML envelope with its fragment offsets, beside the plain "text/html".
inline const QString HtmlEnvelope = QStringLiteral("application/x-qt-windows-mime;value=\"HTML Format\"");
}  // namespace GridMime

/// What a selection holds, read once from its grid: the texts of its columns with data over its visible rows.
struct GridSelectionSnapshot
{
    static GridSelectionSnapshot Of(const TQorvanGridSelectionList& selection, bool withHeaders);

    bool Holds(int row, int col) const { return In[row * Cols.size() + col]; }
    const QString& Shown(int row, int col) const { return Texts[row * Cols.size() + col]; }
    const QString& Stored(int row, int col) const { return Values[row * Cols.size() + col]; }

    QPointer<TQorvanStringGrid> Grid;
    bool WithHeaders = false;
    int MinCol = 0;
    int Cells = 0;                    ///< Selected cells.
    int WholeRows = 0;                ///< Selected whole rows.
    QList<int> Cols;                  ///< The columns with data, in column order.
    QList<int> JsonCols;              ///< The columns of the own format.
    QList<int> FixedCols;             ///< The visible fixed columns, shown with the headers.
    QList<int> Rows;                  ///< The visible rows from the first to the last of the selection.
    std::vector<QString> Texts;       ///< As shown; empty outside the selection.
    std::vector<QString> Values;      ///< As stored, for the own format's columns.
    std::vector<char> In;             ///< The cell lies in the selection.
    std::vector<QString> FixedTexts;  ///< As shown, rows by fixed columns.
};

class TQGClipBrdUtils
{
public:
    /// The visible columns of the selection that hold a text in it.
    static QList<int> GetSelectionDataCols(const TQorvanGridSelectionList& selection);

    static QString SelectionAsText(const TQorvanGridSelectionList& selection, bool withHeader, int limitRows = 0);
    /// The HTML envelope and document, as text; the clipboard takes it as UTF-8.
    static QString SelectionAsHTML(const TQorvanGridSelectionList& selection, bool withHeader);
    /// Null above 500 cells.
    static QImage SelectionAsBitmap(const TQorvanGridSelectionList& selection, bool withHeader);
    static QString SelectionAsJSON(const TQorvanGridSelectionList& selection, bool isCut);

    static QString AsText(const GridSelectionSnapshot& snapshot, int limitRows = 0);
    /// The HTML document alone, as "text/html" gives it.
    static QString AsHtmlDocument(const GridSelectionSnapshot& snapshot);
    static QString AsHTML(const GridSelectionSnapshot& snapshot);
    static QImage AsBitmap(const GridSelectionSnapshot& snapshot);
    static QString AsJSON(const GridSelectionSnapshot& snapshot, bool isCut);

    /// The paste short-cut: the own format, else the import wizard or the plain paste, as the grid allows.
    static void PasteFromClipboard(TQorvanStringGrid& grid);
    /// False when the clipboard holds no own format that this grid can take.
    static bool PasteFromQGGridFormat(TQorvanStringGrid& grid);
    /// Tab-separated text written from the current cell; spreadsheet quoting is understood. False when refused.
    static bool SimplePasteFromClipboard(TQorvanStringGrid& grid, const QString& text,
                                         const std::function<void()>& beforeWrite = {});
};

class TQorvanGridClipboard : public QObject
{
    Q_OBJECT
public:
    static TQorvanGridClipboard& Instance();

    /// Copies the selection, or the current cell when nothing is selected. A cut empties its cells only when its paste
    /// is written.
    void Copy(TQorvanStringGrid& grid, bool withHeaders, bool cut);
    const GridSelectionSnapshot* Copied() const { return FCopied.get(); }
    bool CutMode() const { return FCutMode; }
    /// Empties the cut cells that still hold what was cut, and forgets the cut.
    void ClearCutSelection();
    void OnGridDestroy(TQorvanStringGrid& grid);
    /// The delayed formats are rendered from the snapshot of the last copy while that is on the clipboard.
    bool OwnsClipboard() const;

private:
    TQorvanGridClipboard() = default;

    std::shared_ptr<GridSelectionSnapshot> FCopied;
    bool FCutMode = false;
    QMimeData* FOffered = nullptr;
};

inline TQorvanGridClipboard& GridClipboard()
{
    return TQorvanGridClipboard::Instance();
}

/// Numbers that name a running program and a grid in it, written into the own format.
qint64 GridHandleOf(const TQorvanStringGrid& grid);
qint64 AppHandle();
