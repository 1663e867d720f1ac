// Fill series: the generator's steps, and the handle dragged by a finger down and up a column.
#include "GridFixture.h"

#include "Grids/extensions/FillSeries.h"

namespace {

std::string Series(const QString& start, int steps, int by = 1)
{
    TQorvanSerialGen series;
    series.AddString(start);
    QStringList texts;
    for (int step = 0; step < steps; ++step)
        texts << series.GetNextStr(0, by);
    return texts.join(u'|').toStdString();
}

TEST(FillSeries, EachKindOfTextContinuesItsOwnWay)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(Series("Item1", 3), "Item2|Item3|Item4");
    EXPECT_EQ(Series("Item010", 1), "Item011");
    EXPECT_EQ(Series("A099", 1), "A100");
    EXPECT_EQ(Series("5", 3), "6|7|8");
    EXPECT_EQ(Series("5", 3, -1), "4|3|2");
    EXPECT_EQ(Series("z", 1), "a");
    EXPECT_EQ(Series("a", 1, -1), "a");
    EXPECT_EQ(Series("Saturday", 2), "Sunday|Monday");
    EXPECT_EQ(Series("December", 1), "January");
    EXPECT_EQ(Series("January", 1, -1), "January");
    EXPECT_EQ(Series("12th", 1), "1st");
    EXPECT_EQ(Series("Monday", 1), "Tuesday");
    EXPECT_EQ(Series("two words", 2), "two words|two words");
    // Only the first piece steps, in its own place.
    EXPECT_EQ(Series("1/1/2021", 1), "2/1/2021");
    EXPECT_EQ(Series("9-9", 1), "10-9");
    EXPECT_EQ(Series("كانون الثاني", 1), "شباط") << "a two-word month of ar-SY is one piece";
    EXPECT_THROW(Series("Item99999999999", 1), std::exception);
    QLocale::setDefault(before);
}

class GridFillHandle : public GridFixture
{
protected:
    GridFillHandle()
    {
        grid.Options.Editing = true;
        grid.AdvanceOptions.insert(gaoSerilizerRect);
        TQorvanStringGrid::Defaults().AdvanceOptions.insert(gaoSerilizerRect);
        grid.SetRowCount(grid.FixedRows() + 6);
        Show();
    }
    ~GridFillHandle() override { TQorvanStringGrid::Defaults().AdvanceOptions.erase(gaoSerilizerRect); }

    void DragHandle(int toRow)
    {
        const QRect handle = grid.Attached<TQGSerializerRect>().Handle();
        ASSERT_FALSE(handle.isEmpty());
        const QRect target = grid.CellRect(name->ColIndex(), toRow).translated(-grid.viewport()->pos());
        Ui::Drag(*grid.viewport(), handle.center(), {handle.center().x(), target.center().y()});
    }
};

TEST_F(GridFillHandle, DraggingTheHandleFillsTheColumnDownAndUpInBothDirections)
{
    grid.SetCells(name->ColIndex(), 2, "Item009");
    grid.SetCurrent(name->ColIndex(), 2);
    DragHandle(4);
    EXPECT_EQ(Shown(name), "Omar|Item009|Item010|Item011||");
    EXPECT_EQ(grid.Row(), 4);

    window.setLayoutDirection(Qt::RightToLeft);
    Ui::Settle();
    grid.SetCurrent(name->ColIndex(), 4);
    DragHandle(1);
    EXPECT_EQ(Shown(name), "Item008|Item009|Item010|Item011||");
    EXPECT_TRUE(grid.GetCellObj(name->ColIndex(), 1)->IsChanged()) << "a fill is the user's change";
}

}  // namespace
