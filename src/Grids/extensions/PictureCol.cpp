#include "Grids/extensions/PictureCol.h"

#include "Grids/QorvanStringGrid.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

QRect TQorvanGridColSideProcs_PIC::CalcPictureRect(QSize picture, const QRect& cell)
{
    const int w = picture.width();
    const int h = picture.height();
    int width = cell.width();
    int height = cell.height();
    if (w > 0 && h > 0) {
        const double ratio = double(w) / h;
        if (h < w) {
            height = int(width / ratio);
            if (height > cell.height()) {
                height = cell.height();
                width = int(ratio * height);
            }
        } else {
            width = int(ratio * height);
            if (width > cell.width()) {
                width = cell.width();
                height = int(width / ratio);
            }
        }
    }
    return {cell.left() + (cell.width() - width) / 2, cell.top() + (cell.height() - height) / 2, width, height};
}

QImage TQorvanGridColSideProcs_PIC::LoadBitmap(const QString& path, int maxWidth)
{
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return {};
    if (maxWidth > 0 && maxWidth < picture.width())
        picture = picture.scaled(maxWidth, qRound(double(maxWidth) * picture.height() / picture.width()),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The canvas is never mirrored under right to left, so the picture is kept as the file has it.
    return picture;
}

int TQorvanGridColSideProcs_PIC::WantedRowHeight(QSize picture, int colWidth, int defaultHeight)
{
    if (picture.width() <= 0)
        return defaultHeight;
    return std::max(defaultHeight, int(std::nearbyint(double(picture.height()) * colWidth / picture.width())));
}

bool TQorvanGridColSideProcs_PIC::DrawCell(QPainter& painter, const QRect& rect, int row)
{
    TQorvanStringGrid& grid = Col.Grid();
    TQorvanGridRow* rowObj = grid.GetRowObject(row);
    if (!rowObj || row < grid.FirstDataRow())
        return false;
    const QString path = rowObj->Text(Col);
    TQorvanGridCell* cell = rowObj->FindCell(Col);
    if (!cell || cell->Picture().isNull()) {
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return false;
        const QImage picture = LoadBitmap(path, Col.MaxPicWidth);
        if (picture.isNull())
            return false;  // a file that is no picture shows its path
        cell = &rowObj->Cell(Col);
        cell->SetPicture(picture);
    }
    const QImage& picture = cell->Picture();
    if (Col.ChangeColHeightByColWidth) {
        const int wanted = WantedRowHeight(picture.size(), Col.Width(), grid.DefaultRowHeight());
        if (wanted != rowObj->Height()) {
            rowObj->SetHeight(wanted);
            cell->Repaint();
            return true;
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(CalcPictureRect(picture.size(), rect), picture);
    painter.restore();
    return true;
}

void TQorvanGridColSideProcs_PIC::DoUserChangedCell(int row, const QString&, const QString&)
{
    if (TQorvanGridRow* rowObj = Col.Grid().GetRowObject(row))
        if (TQorvanGridCell* cell = rowObj->FindCell(Col))
            cell->FreePicture();
}
