// The picture column: files shown in their cells, fitted, and rows grown to show them.
#include "GridFixture.h"

#include "Grids/extensions/PictureCol.h"

#include <QTemporaryDir>

namespace {

using Pic = TQorvanGridColSideProcs_PIC;

TEST(PictureFit, PicturesKeepTheirProportionsAndStandInTheMiddle)
{
    EXPECT_EQ(Pic::CalcPictureRect({200, 100}, {0, 0, 100, 100}), QRect(0, 25, 100, 50));
    EXPECT_EQ(Pic::CalcPictureRect({100, 200}, {0, 0, 100, 100}), QRect(25, 0, 50, 100));
    EXPECT_EQ(Pic::WantedRowHeight({400, 300}, 100, 44), 75);
    EXPECT_EQ(Pic::WantedRowHeight({400, 40}, 100, 44), 44);
    EXPECT_EQ(Pic::WantedRowHeight({0, 0}, 100, 44), 44) << "an empty picture divides by nothing";
}

class GridPicture : public GridFixture
{
protected:
    GridPicture()
    {
        photo->SetDataType(dtPic);
        photo->SetWidth(100);
    }

    QString Picture(const QString& name, QSize size, QColor color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = folder.filePath(name);
        image.save(path);
        return path;
    }

    QTemporaryDir folder;
    TQorvanGridCol* photo = grid.AddCol({.Name = "photo", .Title = "Photo"});
};

TEST_F(GridPicture, ACellShowsItsFileAndAnEditShowsTheNewOne)
{
    grid.SetCells(photo->ColIndex(), 1, Picture("wide.png", {800, 600}, Qt::red));
    grid.SetCells(photo->ColIndex(), 2, Picture("small.png", {300, 200}, Qt::blue));
    const QString broken = folder.filePath("broken.png");
    QFile(broken).open(QIODevice::WriteOnly);
    grid.SetCells(photo->ColIndex(), 3, broken);
    Show();
    grid.viewport()->repaint();
    Ui::Settle();
    ASSERT_FALSE(grid.GetCellObj(photo->ColIndex(), 1)->Picture().isNull());
    EXPECT_EQ(grid.GetCellObj(photo->ColIndex(), 1)->Picture().size(), QSize(400, 300));
    EXPECT_EQ(grid.GetCellObj(photo->ColIndex(), 2)->Picture().size(), QSize(300, 200));
    EXPECT_TRUE(grid.GetCellObj(photo->ColIndex(), 3)->Picture().isNull()) << "a file that is no picture";
    grid.viewport()->repaint();
    EXPECT_EQ(grid.GetRowObject(1)->Height(), 75);

    const QImage shot = grid.grab(grid.CellRect(photo->ColIndex(), 1)).toImage();
    EXPECT_EQ(QColor(shot.pixel(shot.rect().center())), QColor(Qt::red));

    grid.WriteCellValue(photo->ColIndex(), 1, true, Picture("green.png", {100, 100}, Qt::green));
    grid.viewport()->repaint();
    EXPECT_EQ(QColor(grid.GetCellObj(photo->ColIndex(), 1)->Picture().pixel(5, 5)), QColor(Qt::green));
}

}  // namespace
