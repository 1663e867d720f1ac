#include "Grids/extensions/GridClipboard.h"

#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/DelimitedText.h"
#include "Grids/extensions/TextImport.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>

namespace {

constexpr int MaxBitmapCells = 500;
constexpr int MaxBitmapRows = 20;

QString ColorText(const QColor& color)
{
    return QString::asprintf("%.2x%.2x%.2x", color.red(), color.green(), color.blue());
}

int HtmlSize(int points)
{
    points = std::abs(points);
    if (points <= 8)
        return 2;
    if (points <= 10)
        return 3;
    if (points <= 12)
        return 4;
    if (points <= 17)
        return 5;
    if (points <= 23)
        return 6;
    return points <= 35 ? 7 : 8;
}

void AppendEscaped(QString& html, const QString& text)
{
    if (std::ranges::none_of(text, [](QChar letter) {
            return letter == u'&' || letter == u'<' || letter == u'>' || letter == u'"' || letter == u'\'';
        }))
        return void(html += text);
    for (const QChar letter : text)
        switch (letter.unicode()) {
        case u'&':
            html += "&amp;";
            break;
        case u'<':
            html += "&lt;";
            break;
        case u'>':
            html += "&gt;";
            break;
        case u'"':
            html += "&quot;";
            break;
        case u'\'':
            html += "&#39;";
            break;
        default:
            html += letter;
        }
}

struct HtmlFont
{
    QString Face;
    int Points;

    void Append(QString& html, const QString& text, const QColor& color, bool bold, int points = 0) const
    {
        html += "<font face=\"";
        AppendEscaped(html, Face);
        html += "\" color=\"#";
        html += ColorText(color);
        html += "\" size=\"";
        html += QString::number(HtmlSize(points ? points : Points));
        html += "\">";
        if (bold)
            html += "<b>";
        AppendEscaped(html, text.isEmpty() ? QStringLiteral(" ") : text);
        if (bold)
            html += "</b>";
        html += "</font>";
    }
};

void AppendCell(QString& html, const HtmlFont& font, const QString& text, const QColor& back, const QColor& color,
                int width, bool bold, int points = 0)
{
    html += " <td bgcolor=\" ";
    html += ColorText(back);
    html += "\" width=\"";
    html += QString::number(width);
    html += "px\"> <p align = center > ";
    font.Append(html, text, color, bold, points);
    html += " </p></td>";
}

void AppendJsonText(QString& json, const QString& text)
{
    json += u'"';
    for (const QChar letter : text)
        switch (letter.unicode()) {
        case u'"':
            json += "\\\"";
            break;
        case u'\\':
            json += "\\\\";
            break;
        case u'\n':
            json += "\\n";
            break;
        case u'\r':
            json += "\\r";
            break;
        case u'\t':
            json += "\\t";
            break;
        default:
            if (letter.unicode() < 0x20)
                json += QString::asprintf("\\u%04x", letter.unicode());
            else
                json += letter;
        }
    json += u'"';
}

QByteArray Utf16WithZero(const QString& text)
{
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    bytes.append(2, '\0');
    return bytes;
}

QString FromUtf16WithZero(const QByteArray& bytes)
{
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// Offers the own format at once and renders the others when a program asks for them.
class GridMimeData : public QMimeData
{
public:
    GridMimeData(std::shared_ptr<GridSelectionSnapshot> snapshot, QString own, bool offerBitmap)
        : FSnapshot(std::move(snapshot)), FOwn(Utf16WithZero(own)), FOfferBitmap(offerBitmap)
    {
    }

    QStringList formats() const override
    {
        QStringList formats{GridMime::Own, "text/plain", "text/html", GridMime::HtmlEnvelope};
        if (FOfferBitmap)
            formats << "application/x-qt-image";
        return formats;
    }

    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType == GridMime::Own)
            return FOwn;
        if (!FSnapshot->Grid)
            return {};
        if (mimeType == "text/plain")
            return Cached(FText, [&] { return TQGClipBrdUtils::AsText(*FSnapshot); });
        if (mimeType == "text/html") {
            const QString html = Cached(FHtml, [&] { return TQGClipBrdUtils::AsHtmlDocument(*FSnapshot); });
            return type.id() == QMetaType::QByteArray ? QVariant(html.toUtf8()) : QVariant(html);
        }
        if (mimeType == GridMime::HtmlEnvelope)
            return TQGClipBrdUtils::AsHTML(*FSnapshot).toUtf8();
        if (mimeType == "application/x-qt-image" && FOfferBitmap)
            return TQGClipBrdUtils::AsBitmap(*FSnapshot);
        return {};
    }

private:
    static QString Cached(std::optional<QString>& cache, const std::function<QString()>& render)
    {
        if (!cache)
            cache = render();
        return *cache;
    }

    std::shared_ptr<GridSelectionSnapshot> FSnapshot;
    QByteArray FOwn;
    bool FOfferBitmap;
    mutable std::optional<QString> FText;
    mutable std::optional<QString> FHtml;
};

// The payload of the own format as read back for a paste.
struct Payload
{
    struct Field
    {
        QString Name;
        QString Caption;
        int Idx;
        TQorvanGridCol* Target = nullptr;
    };

    bool Read(const QJsonObject& json)
    {
        const QJsonObject grid = json["GridProp"].toObject();
        GridHandle = grid["GridHandle"].toInteger();
        App = grid["AppHandle"].toInteger();
        IsCut = json["IsCut"].toBool();
        const QJsonArray fields = json["Fields"].toArray();
        for (qsizetype at = 0; at < fields.size(); ++at) {
            const QJsonObject field = fields[at].toObject();
            Fields.push_back({field["ColName"].toString(), field["ColCaption"].toString(), int(at)});
        }
        for (const QJsonValue row : json["Data"].toArray()) {
            QStringList values;
            for (const QJsonValue value : row.toObject()["Data"].toArray())
                values << value.toString();
            Rows << values;
        }
        return true;
    }

    qint64 GridHandle = 0;
    qint64 App = 0;
    bool IsCut = false;
    std::vector<Field> Fields;
    QList<QStringList> Rows;
};

TQorvanStringGrid* LiveGrid(qint64 handle)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* grid = qobject_cast<TQorvanStringGrid*>(widget); grid && GridHandleOf(*grid) == handle)
            return grid;
    return nullptr;
}

// The visible rows that a paste writes into, from the current one down. The rows that it needs beyond the last are
// added at once, and those that it did not use in the end are taken away again.
class PasteRows
{
public:
    PasteRows(TQorvanStringGrid& grid, int wanted, bool mayAdd) : FGrid(grid)
    {
        const int current = grid.Row();
        for (TQorvanGridRow* row : grid.VisibleRows())
            if (row->Row() >= current)
                FRows.push_back(row);
        FOwnRows = int(FRows.size());
        FCountBefore = grid.RowCount();
        if (mayAdd && wanted > FOwnRows) {
            grid.SetRowCount(grid.RowCount() + wanted - FOwnRows);
            for (int row = FCountBefore; row < grid.RowCount(); ++row)
                FRows.push_back(grid.GetRowObject(row));
        }
    }

    /// Null past the last row, and past the rows that were there when no more may be added.
    TQorvanGridRow* At(int position, bool mayAdd)
    {
        if (position >= int(FRows.size()) || (position >= FOwnRows && !mayAdd))
            return nullptr;
        FUsed = std::max(FUsed, position + 1);
        return FRows[position];
    }

    ~PasteRows()
    {
        const int unused = int(FRows.size()) - std::max(FUsed, FOwnRows);
        if (unused > 0)
            FGrid.SetRowCount(FGrid.RowCount() - unused);
    }

private:
    TQorvanStringGrid& FGrid;
    TQorvanGridRowList FRows;
    int FOwnRows = 0;
    int FCountBefore = 0;
    int FUsed = 0;
};

enum class Pasted
{
    NotTaken,  // the payload does not suit the grid: another paste may try
    Refused,   // a listener refused it: nothing is written, and nothing is lost
    Written
};

// Writes the payload from the current row. beforeWrite runs once it is sure that the paste will be written.
Pasted DoPasteToGrid(TQorvanStringGrid& grid, Payload& payload, const std::function<void()>& beforeWrite)
{
    if (payload.Fields.size() < 2 || payload.Rows.isEmpty())
        return Pasted::NotTaken;
    bool matched = false;
    for (Payload::Field& field : payload.Fields) {
        field.Target = grid.ColByName(field.Name);
        if (!field.Target)
            field.Target = grid.ColByTitle(field.Caption);
        if (field.Target && !field.Target->IsDataCol())
            field.Target = nullptr;
        matched |= field.Target != nullptr;
    }
    if (!matched)
        return Pasted::NotTaken;

    GridPasteRequest request{.Source = psQorvanGrid, .Mode = payload.IsCut ? pmdCut : pmdCopy};
    grid.OnBeforePasteTrigger.Fire(request);
    if (!request.AllowPaste)
        return Pasted::Refused;
    const auto rank = [&](const Payload::Field& field) {
        if (!field.Target)
            return 1000;
        return request.PasteMethod == pmPasteAsOrginalOrder ? field.Target->OrginalIndex : field.Target->ColIndex();
    };
    if (request.PasteMethod == pmPasteAsOrginalOrder || request.PasteMethod == pmPasteAsUserOrder)
        std::ranges::stable_sort(payload.Fields, {}, rank);

    if (beforeWrite)
        beforeWrite();
    struct Pasting
    {
        TQorvanStringGrid& Grid;
        Pasting(TQorvanStringGrid& grid) : Grid(grid) { grid.PastingMode = true; }
        ~Pasting() { Grid.PastingMode = false; }
    } pasting(grid);
    {
        GridUpdate update(grid, true);
        bool mayAdd = grid.ClipboardOptions.AllowAddRowOnPaste;
        PasteRows rows(grid, int(payload.Rows.size()), mayAdd);
        for (qsizetype r = 0; r < payload.Rows.size(); ++r) {
            TQorvanGridRow* rowObj = rows.At(int(r), mayAdd);
            if (!rowObj)
                break;
            for (const Payload::Field& field : payload.Fields) {
                if (!field.Target)
                    continue;
                const int col = field.Target->ColIndex();
                const int row = rowObj->Row();
                GridPasteCell cell{col,  row,   grid.GetCells(col, row), payload.Rows[r].value(field.Idx).trimmed(),
                                   true, mayAdd};
                grid.OnPasteCell.Fire(cell);
                mayAdd = cell.AllowAddRow;
                if (cell.AllowPaste) {
                    grid.WriteCellValue(col, row, true, cell.Value);
                    grid.OnAfterPaste.Fire(col, row, cell.OldValue, cell.Value);
                }
            }
        }
    }
    grid.OnAfterPasteTrigger.Fire({}, psQorvanGrid);
    grid.viewport()->update();
    return Pasted::Written;
}

}  // namespace

qint64 GridHandleOf(const TQorvanStringGrid& grid)
{
    return qint64(reinterpret_cast<quintptr>(&grid) & 0x1F'FFFF'FFFF'FFFF);
}

qint64 AppHandle()
{
    static const qint64 handle = qint64(QRandomGenerator::global()->generate64() >> 12);
    return handle;
}

// Selection to texts

QList<int> TQGClipBrdUtils::GetSelectionDataCols(const TQorvanGridSelectionList& selection)
{
    QList<int> cols;
    if (selection.IsEmpty())
        return cols;
    const TQorvanStringGrid& grid = selection.Grid();
    const QPoint min = selection.MinCoord();
    const QPoint max = selection.MaxCoord();
    for (int col = min.x(); col <= max.x(); ++col) {
        const TQorvanGridCol* colObj = grid.GetColObject(col);
        if (!colObj || !colObj->Visible())
            continue;
        for (int row = min.y(); row <= max.y(); ++row)
            if (selection.IsContainCell(col, row) && !grid.GetDisplayCell(col, row).isEmpty()) {
                cols << col;
                break;
            }
    }
    return cols;
}

GridSelectionSnapshot GridSelectionSnapshot::Of(const TQorvanGridSelectionList& selection, bool withHeaders)
{
    TQorvanStringGrid& grid = selection.Grid();
    GridSelectionSnapshot snapshot;
    snapshot.Grid = &grid;
    snapshot.WithHeaders = withHeaders;
    snapshot.WholeRows = int(selection.SelectionRows().size());
    if (selection.IsEmpty())
        return snapshot;
    const QPoint min = selection.MinCoord();
    const QPoint max = selection.MaxCoord();
    snapshot.MinCol = min.x();
    for (const TQorvanGridRow* row : grid.VisibleRows())
        if (row->Row() >= min.y() && row->Row() <= max.y())
            snapshot.Rows << row->Row();
    for (int col = 0; col < grid.FixedCols(); ++col)
        if (grid.GetColObject(col)->Visible())
            snapshot.FixedCols << col;

    // The texts of every visible column of the range, read once; the columns with data are those that hold one.
    QList<int> range;
    for (int col = min.x(); col <= max.x(); ++col)
        if (const TQorvanGridCol* colObj = grid.GetColObject(col); colObj && colObj->Visible())
            range << col;
    std::vector<QString> texts(range.size() * snapshot.Rows.size());
    std::vector<char> in(texts.size());
    std::vector<bool> hasData(range.size());
    for (qsizetype r = 0; r < snapshot.Rows.size(); ++r) {
        const TQorvanGridRow& rowObj = *grid.GetRowObject(snapshot.Rows[r]);
        for (qsizetype c = 0; c < range.size(); ++c) {
            if (!selection.IsContainCell(range[c], rowObj.Row()))
                continue;
            const size_t at = r * range.size() + c;
            in[at] = 1;
            ++snapshot.Cells;
            texts[at] = grid.GetColObject(range[c])->DisplayText(rowObj);
            if (!texts[at].isEmpty())
                hasData[c] = true;
        }
    }
    QList<qsizetype> kept;
    for (qsizetype c = 0; c < range.size(); ++c)
        if (hasData[c]) {
            kept << c;
            snapshot.Cols << range[c];
        }
    // The own format takes every data column of whole selected rows, and the columns with data otherwise.
    if (snapshot.WholeRows > 0) {
        for (int col = grid.FixedCols(); col < grid.ColCount(); ++col)
            if (const TQorvanGridCol* colObj = grid.GetColObject(col); colObj->IsDataCol() && !colObj->Hidden())
                snapshot.JsonCols << col;
    } else
        snapshot.JsonCols = snapshot.Cols;

    const qsizetype width = snapshot.Cols.size();
    snapshot.Texts.resize(width * snapshot.Rows.size());
    snapshot.In.resize(snapshot.Texts.size());
    for (qsizetype r = 0; r < snapshot.Rows.size(); ++r)
        for (qsizetype k = 0; k < width; ++k) {
            const size_t from = r * range.size() + kept[k];
            snapshot.Texts[r * width + k] = std::move(texts[from]);
            snapshot.In[r * width + k] = in[from];
        }
    const qsizetype jsonWidth = snapshot.JsonCols.size();
    snapshot.Values.resize(jsonWidth * snapshot.Rows.size());
    for (qsizetype r = 0; r < snapshot.Rows.size(); ++r) {
        const TQorvanGridRow& rowObj = *grid.GetRowObject(snapshot.Rows[r]);
        for (qsizetype k = 0; k < jsonWidth; ++k)
            if (selection.IsContainCell(snapshot.JsonCols[k], rowObj.Row()))
                snapshot.Values[r * jsonWidth + k] = rowObj.Text(*grid.GetColObject(snapshot.JsonCols[k]));
    }
    if (withHeaders)
        for (const int row : snapshot.Rows)
            for (const int col : snapshot.FixedCols)
                snapshot.FixedTexts.push_back(grid.GetDisplayCell(col, row));
    return snapshot;
}

QString TQGClipBrdUtils::AsText(const GridSelectionSnapshot& snapshot, int limitRows)
{
    const TQorvanStringGrid& grid = *snapshot.Grid;
    QString text;
    const auto separate = [&](int col, QString& line) {
        if (col > snapshot.MinCol)
            line += u'\t';
    };
    if (snapshot.WithHeaders) {
        QString header;
        for (const int col : snapshot.FixedCols) {
            if (col != snapshot.FixedCols.front())
                header += u'\t';
            header += grid.GetColObject(col)->Title();
        }
        if (!snapshot.FixedCols.isEmpty())
            header += u'\t';
        for (const int col : snapshot.Cols) {
            separate(col, header);
            header += grid.GetColObject(col)->Title();
        }
        if (!header.trimmed().isEmpty())
            text += header;
    }
    const qsizetype width = snapshot.Cols.size();
    for (qsizetype r = 0; r < snapshot.Rows.size() && (limitRows <= 0 || r < limitRows); ++r) {
        if (!text.isEmpty() || r > 0)
            text += "\r\n";
        if (snapshot.WithHeaders) {
            QString fixed;
            for (qsizetype f = 0; f < snapshot.FixedCols.size(); ++f) {
                if (f > 0)
                    fixed += u'\t';
                fixed += snapshot.FixedTexts[r * snapshot.FixedCols.size() + f];
            }
            // The fixed columns keep their places under their titles, also where they show nothing.
            if (!snapshot.FixedCols.isEmpty())
                text += fixed + u'\t';
        }
        for (qsizetype c = 0; c < width; ++c) {
            if (!snapshot.Holds(int(r), int(c)))
                continue;
            if (snapshot.Cols[c] != snapshot.MinCol)
                text += u'\t';
            text += snapshot.Shown(int(r), int(c));
        }
    }
    return text;
}

QString TQGClipBrdUtils::AsHtmlDocument(const GridSelectionSnapshot& snapshot)
{
    const TQorvanStringGrid& grid = *snapshot.Grid;
    const GridColors& colors = grid.Colors();
    const HtmlFont font{grid.font().family(), QFontInfo(grid.font()).pointSize()};
    int width = 3;
    for (const int col : snapshot.Cols)
        width += grid.GetColObject(col)->Width();
    QString html;
    html.reserve(int(snapshot.Texts.size()) * 160 + 512);
    html += "<HTML dir=rtl>\r\n  <HEAD>\r\n  </head>\r\n  <body>\r\n";
    html += "  <Table bgcolor = " + ColorText(colors.FixedLine) + " Width=\"" + QString::number(width) +
            "px\" align = " + (grid.isRightToLeft() ? "right" : "left") + " CELLPADDING=3>\r\n";
    if (snapshot.WithHeaders) {
        html += "       <TR BGCOLOR = " + ColorText(colors.Fixed) + " >";
        for (const QList<int>* cols : {&snapshot.FixedCols, &snapshot.Cols})
            for (const int col : *cols) {
                const TQorvanGridCol& colObj = *grid.GetColObject(col);
                html += " <td width=\"" + QString::number(colObj.Width()) + "px\"> <p align = center ><strong> ";
                font.Append(html, colObj.Title(), Qt::black, true);
                html += " </strong></p></td>";
            }
        html += "\r\n       </TR>\r\n";
    }
    const qsizetype width2 = snapshot.Cols.size();
    // The opening of a plain data cell of each column, on the rows of either colour, up to its text.
    QStringList openings;
    for (const int col : snapshot.Cols)
        for (const QColor& back : {colors.SecoundRow, colors.FirstRow}) {
            QString opening;
            AppendCell(opening, font, QStringLiteral("\x01"), back, colors.Text, grid.GetColObject(col)->Width(),
                       false);
            openings << opening.left(opening.indexOf(QChar(1)));
        }
    for (qsizetype r = 0; width2 > 0 && r < snapshot.Rows.size(); ++r) {
        const TQorvanGridRow& rowObj = *grid.GetRowObject(snapshot.Rows[r]);
        html += "       <TR>";
        if (snapshot.WithHeaders)
            for (qsizetype f = 0; f < snapshot.FixedCols.size(); ++f)
                AppendCell(html, font, snapshot.FixedTexts[r * snapshot.FixedCols.size() + f], colors.Fixed,
                           colors.Text, grid.GetColObject(snapshot.FixedCols[f])->Width(), true);
        const QColor rowBack = r % 2 == 0 ? colors.SecoundRow : colors.FirstRow;
        for (qsizetype c = 0; c < width2; ++c) {
            const int col = snapshot.Cols[c];
            const QString& text = snapshot.Holds(int(r), int(c)) ? snapshot.Shown(int(r), int(c)) : QString();
            if (const TQorvanGridLegend* legend = grid.GetCellLegendStyle(col, rowObj)) {
                const int points = font.Points + (int(legend->FontSize) - int(fsNormal)) * 2;
                AppendCell(html, font, text, legend->BackColor.isValid() ? legend->BackColor : rowBack,
                           legend->FontColor.isValid() ? legend->FontColor : colors.Text,
                           grid.GetColObject(col)->Width(), legend->IsBold, points);
                continue;
            }
            html += openings[c * 2 + r % 2];
            AppendEscaped(html, text.isEmpty() ? QStringLiteral(" ") : text);
            html += "</font> </p></td>";
        }
        html += "\r\n       </TR>\r\n";
    }
    html += "     </Table>\r\n  </body>\r\n</html>";
    return html;
}

QString TQGClipBrdUtils::AsHTML(const GridSelectionSnapshot& snapshot)
{
    const QString html = AsHtmlDocument(snapshot);
    const auto head = [](qsizetype start, qsizetype end) {
        return QString("Version:1.0\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:%1\r\nEndFragment:%2\r\n")
            .arg(start, 10, 10, QChar(u'0'))
            .arg(end, 10, 10, QChar(u'0'));
    };
    const qsizetype start = head(0, 0).toUtf8().size();
    return head(start, start + html.toUtf8().size()) + html + "\r\n";
}

QImage TQGClipBrdUtils::AsBitmap(const GridSelectionSnapshot& snapshot)
{
    if (snapshot.Cells > MaxBitmapCells || !snapshot.Grid)
        return {};
    const TQorvanStringGrid& grid = *snapshot.Grid;
    int width = 0;
    for (const int col : snapshot.Cols)
        width += grid.GetColObject(col)->Width();
    QList<int> rows;
    if (snapshot.WithHeaders)
        for (int row = 0; row < grid.FixedRows(); ++row)
            rows << row;
    for (qsizetype r = 0; r < snapshot.Rows.size(); ++r)
        for (qsizetype c = 0; c < snapshot.Cols.size(); ++c)
            if (snapshot.Holds(int(r), int(c)) && !snapshot.Shown(int(r), int(c)).isEmpty()) {
                rows << snapshot.Rows[r];
                break;
            }
    int height = 0;
    for (const int row : rows)
        height += grid.GetRowObject(row)->Height();
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(grid.Colors().Background);
    QPainter painter(&image);
    painter.setFont(grid.font());
    // The first column at the right edge, whatever the grid's direction: the painter's canvas is never mirrored.
    int top = 0;
    for (const int row : rows) {
        const int rowHeight = grid.GetRowObject(row)->Height();
        int right = width;
        for (const int col : snapshot.Cols) {
            const int colWidth = grid.GetColObject(col)->Width();
            grid.PaintCell(painter, col, row, QRect(right - colWidth, top, colWidth, rowHeight));
            right -= colWidth;
        }
        top += rowHeight;
    }
    return width > 0 ? image : image.copy(0, 0, 0, height);
}

QString TQGClipBrdUtils::AsJSON(const GridSelectionSnapshot& snapshot, bool isCut)
{
    const TQorvanStringGrid& grid = *snapshot.Grid;
    const QWidget* form = grid.window() != &grid ? grid.window() : nullptr;
    QString json;
    json.reserve(int(snapshot.Values.size()) * 12 + 512);
    json += "{\"GridProp\":{\"GridName\":";
    AppendJsonText(json, grid.objectName());
    json += ",\"GridTitle\":";
    AppendJsonText(json, grid.GridTitle);
    json += ",\"ParentFormName\":";
    AppendJsonText(json, form ? form->objectName() : QString());
    json += ",\"ParentFormCaption\":";
    AppendJsonText(json, form ? form->windowTitle() : QString());
    json += QString(",\"GridHandle\":%1,\"ParentFormHandle\":%2,\"AppHandle\":%3,\"WindowID\":%4,\"SubWindowID\":%5}")
                .arg(GridHandleOf(grid))
                .arg(form ? qint64(reinterpret_cast<quintptr>(form) & 0x1F'FFFF'FFFF'FFFF) : 0)
                .arg(AppHandle())
                .arg(grid.SaveOptions.SaveParameters.WindowID)
                .arg(grid.SaveOptions.SaveParameters.SubWindowID);
    json += ",\"Fields\":[";
    for (qsizetype c = 0; c < snapshot.JsonCols.size(); ++c) {
        const TQorvanGridCol& col = *grid.GetColObject(snapshot.JsonCols[c]);
        json += c ? ",{\"ColName\":" : "{\"ColName\":";
        AppendJsonText(json, col.Name());
        json += ",\"ColCaption\":";
        AppendJsonText(json, col.Title());
        json += ",\"ColWidth\":" + QString::number(col.Width()) + u'}';
    }
    json += "],\"Data\":[";
    const qsizetype width = snapshot.JsonCols.size();
    for (qsizetype r = 0; r < snapshot.Rows.size(); ++r) {
        const TQorvanGridRow& row = *grid.GetRowObject(snapshot.Rows[r]);
        json += QString(R"(%1{"Row":%2,"Num":%3,"ID":%4,"RefID":%5,"RowClassName":)")
                    .arg(r ? "," : "")
                    .arg(row.Row())
                    .arg(row.VisibleNum())
                    .arg(row.ID)
                    .arg(row.RefID);
        AppendJsonText(json, QString::fromLatin1(typeid(row).name()));
        json += ",\"Data\":[";
        for (qsizetype c = 0; c < width; ++c) {
            if (c)
                json += u',';
            AppendJsonText(json, snapshot.Values[r * width + c]);
        }
        json += "]}";
    }
    json += isCut ? "],\"IsCut\":true}" : "],\"IsCut\":false}";
    return json;
}

QString TQGClipBrdUtils::SelectionAsText(const TQorvanGridSelectionList& selection, bool withHeader, int limitRows)
{
    return AsText(GridSelectionSnapshot::Of(selection, withHeader), limitRows);
}

QString TQGClipBrdUtils::SelectionAsHTML(const TQorvanGridSelectionList& selection, bool withHeader)
{
    return AsHTML(GridSelectionSnapshot::Of(selection, withHeader));
}

QImage TQGClipBrdUtils::SelectionAsBitmap(const TQorvanGridSelectionList& selection, bool withHeader)
{
    return selection.Count() > MaxBitmapCells ? QImage() : AsBitmap(GridSelectionSnapshot::Of(selection, withHeader));
}

QString TQGClipBrdUtils::SelectionAsJSON(const TQorvanGridSelectionList& selection, bool isCut)
{
    return AsJSON(GridSelectionSnapshot::Of(selection, false), isCut);
}

// Pasting

void TQGClipBrdUtils::PasteFromClipboard(TQorvanStringGrid& grid)
{
    if (grid.ReadOnly || !grid.ClipboardOptions.PasteOnShortCut || PasteFromQGGridFormat(grid))
        return;
    if (grid.ClipboardOptions.EnableAdvancePaste)
        ImportClipboardTextToGrid(grid);
    else if (grid.ClipboardOptions.EnableSimplePaste)
        SimplePasteFromClipboard(grid, QApplication::clipboard()->text());
}

bool TQGClipBrdUtils::PasteFromQGGridFormat(TQorvanStringGrid& grid)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(GridMime::Own))
        return false;
    const QString text = FromUtf16WithZero(data->data(GridMime::Own));
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (text.isEmpty() || !document.isObject())
        return false;
    Payload payload;
    payload.Read(document.object());
    TQorvanStringGrid* source = payload.App == AppHandle() ? LiveGrid(payload.GridHandle) : nullptr;

    TQorvanGridClipboard& clipboard = GridClipboard();
    const bool ownCut = payload.IsCut && source && clipboard.CutMode() && clipboard.OwnsClipboard() &&
                        clipboard.Copied() && clipboard.Copied()->Grid == source;
    const std::function<void()> emptySource = [&] {
        if (ownCut)
            clipboard.ClearCutSelection();
    };
    if (!payload.IsCut)
        return DoPasteToGrid(grid, payload, {}) != Pasted::NotTaken;

    Pasted pasted = DoPasteToGrid(grid, payload, emptySource);
    if (pasted == Pasted::NotTaken) {
        // What was cut, as text: rendered from the snapshot, which still holds it.
        const QString plain = ownCut ? AsText(*clipboard.Copied()) : QApplication::clipboard()->text();
        pasted = SimplePasteFromClipboard(grid, plain, emptySource) ? Pasted::Written : Pasted::Refused;
    }
    if (pasted == Pasted::Written)
        QApplication::clipboard()->clear();
    return true;
}

bool TQGClipBrdUtils::SimplePasteFromClipboard(TQorvanStringGrid& grid, const QString& text,
                                               const std::function<void()>& beforeWrite)
{
    if (text.isEmpty() || grid.ReadOnly)
        return false;
    GridPasteRequest request{.Source = psSimpleText, .SimpleText = text};
    grid.OnBeforePasteTrigger.Fire(request);
    if (!request.AllowPaste)
        return false;
    const QList<QStringList> records = DelimitedText::SplitRecords(request.SimpleText, u'\t');
    if (records.isEmpty())
        return false;
    if (beforeWrite)
        beforeWrite();
    grid.PastingMode = true;
    {
        GridUpdate update(grid, true);
        QList<int> cols;
        for (int col = grid.Col(); col >= 0; col = grid.GetFirstVisibleCol(col, -1))
            cols << col;
        bool mayAdd = grid.ClipboardOptions.AllowAddRowOnPaste;
        PasteRows rows(grid, int(records.size()), mayAdd);
        for (qsizetype r = 0; r < records.size(); ++r) {
            TQorvanGridRow* rowObj = rows.At(int(r), mayAdd);
            if (!rowObj)
                break;
            const QStringList& values = records[r];
            for (qsizetype at = 0; at < values.size() && at < cols.size(); ++at) {
                const int col = cols[at];
                const int row = rowObj->Row();
                GridPasteCell cell{col, row, grid.GetCells(col, row), values[at], true, mayAdd};
                grid.OnPasteCell.Fire(cell);
                mayAdd = cell.AllowAddRow;
                if (cell.AllowPaste) {
                    grid.WriteCellValue(col, row, true, cell.Value);
                    grid.OnAfterPaste.Fire(col, row, cell.OldValue, cell.Value);
                }
            }
        }
    }
    grid.PastingMode = false;
    grid.OnAfterPasteTrigger.Fire(request.SimpleText, psSimpleText);
    return true;
}

// The clipboard object

TQorvanGridClipboard& TQorvanGridClipboard::Instance()
{
    static auto* clipboard = new TQorvanGridClipboard;
    return *clipboard;
}

bool TQorvanGridClipboard::OwnsClipboard() const
{
    return FOffered && QApplication::clipboard()->mimeData() == FOffered;
}

void TQorvanGridClipboard::Copy(TQorvanStringGrid& grid, bool withHeaders, bool cut)
{
    TQorvanGridSelectionList selection = grid.SelectionList();
    if (selection.IsEmpty())
        selection.AddRect({grid.Col(), grid.Row()}, {grid.Col(), grid.Row()});
    selection.CopyWithHeaders = withHeaders;
    FCopied = std::make_shared<GridSelectionSnapshot>(GridSelectionSnapshot::Of(selection, withHeaders));
    FCutMode = cut && !grid.ReadOnly;
    const bool offerBitmap = grid.CheckAdvanceOptions(gaoPasteAsBitmap, true) && FCopied->WholeRows <= MaxBitmapRows &&
                             FCopied->Cells <= MaxBitmapCells;
    FOffered = new GridMimeData(FCopied, TQGClipBrdUtils::AsJSON(*FCopied, FCutMode), offerBitmap);
    QApplication::clipboard()->setMimeData(FOffered);
    grid.viewport()->update();
}

void TQorvanGridClipboard::ClearCutSelection()
{
    if (!FCutMode || !FCopied || !FCopied->Grid)
        return;
    FCutMode = false;
    TQorvanStringGrid& grid = *FCopied->Grid;
    const GridSelectionSnapshot& cut = *FCopied;
    GridUpdate update(grid, true);
    grid.SelectionList().Clear();
    for (qsizetype r = 0; r < cut.Rows.size(); ++r) {
        const int row = cut.Rows[r];
        if (!grid.GetRowObject(row))
            continue;
        for (qsizetype c = 0; c < cut.JsonCols.size(); ++c) {
            const int col = cut.JsonCols[c];
            // A cell that changed since the cut keeps its new value.
            if (!cut.Values[r * cut.JsonCols.size() + c].isEmpty() &&
                grid.GetCells(col, row) == cut.Values[r * cut.JsonCols.size() + c])
                grid.WriteCellValue(col, row, true, {});
        }
    }
}

void TQorvanGridClipboard::OnGridDestroy(TQorvanStringGrid& grid)
{
    if (FCopied && FCopied->Grid == &grid)
        FCopied->Grid = nullptr;
}
