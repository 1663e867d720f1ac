// Texts typed into user input columns are kept with their rows in the database, across fills and restarts.
#include "GridFixture.h"

#include "Grids/extensions/ExpressionCols.h"
#include "Grids/extensions/RowData.h"
#include "core/sql/Query.h"
#include "support/DatabaseTest.h"

#include <QJsonDocument>

namespace {

class GridRowDataTest : public DatabaseTest
{
protected:
    GridRowDataTest()
    {
        TQorvanStringGrid::Defaults().ClassSaveOptions = {.DBConnection = &connection, .AppID = 40, .UserID = 5};
        connection.Execute("create table clients (id int primary key, name varchar(50))");
        connection.Execute("insert into clients values (7, 'Omar'), (9, 'Adel'), (12, 'Zaid')");
    }
    ~GridRowDataTest() override { TQorvanStringGrid::Defaults().ClassSaveOptions = {}; }

    // A screen that fills its grid and then gives the rows their IDs, as the program's screens do.
    struct Screen
    {
        explicit Screen(Tconnection& connection) : Connection(connection)
        {
            window.setObjectName("ClientsForm");
            (new QVBoxLayout(&window))->addWidget(&grid);
            grid.setObjectName("SGrid");
            grid.Options.Editing = true;
            grid.AddRowNumCell();
            grid.AddCol({.Name = "name", .Title = "Name", .ReadOnly = true});
            grid.LoadGrid();
            Ui::Show(window, {800, 500});
        }
        ~Screen() { grid.SaveGrid(); }

        void Fill()
        {
            TQuery rows(Connection, "select id, name from clients order by id");
            rows.Open();
            grid.FillFromDataTable(rows);
            for (int row = grid.FirstDataRow(); row <= grid.LastDataRow(); ++row)
                grid.GetRowObject(row)->ID = rows.RowAt(row - 1)["id"].AsInteger();
            Ui::Settle();
        }

        void TypeInto(const TQorvanGridCol* col, int row, const QString& text)
        {
            grid.setFocus();
            grid.SetCurrent(col->ColIndex(), row);
            Ui::Press(grid, Qt::Key_F2);
            QTest::keyClick(grid.window()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            Ui::Press(grid, Qt::Key_Backspace);
            Ui::Type(grid, text);
            Ui::Press(grid, Qt::Key_Return);
        }

        Tconnection& Connection;
        QWidget window;
        TQorvanStringGrid& grid = *new TQorvanStringGrid(&window);
    };

    Tconnection connection{EmptyDatabase()};
};

TEST_F(GridRowDataTest, TypedTextsSurviveARefillAndARestartAndAClearedOneStaysCleared)
{
    const QString odd = QStringLiteral("  a\\b|c \"ق\" {x}  ");
    {
        Screen screen(connection);
        TQorvanGridUserInputCol* note = TQorvanGridUserInputCol::AddToGrid(screen.grid, "note", "Note");
        screen.Fill();
        screen.TypeInto(note, 1, odd);
        screen.TypeInto(note, 3, "call back");
        EXPECT_EQ(screen.grid.GetCells(note->ColIndex(), 1), odd);
        screen.Fill();
        EXPECT_EQ(Shown(note), (odd.trimmed() + "||call back").toStdString());
    }
    {
        Screen screen(connection);  // the program starts again: the column comes back with the layout
        const auto* note = dynamic_cast<TQorvanGridUserInputCol*>(screen.grid.ColByName("note"));
        ASSERT_TRUE(note);
        screen.Fill();
        EXPECT_EQ(Shown(note), (odd.trimmed() + "||call back").toStdString());
        screen.TypeInto(note, 3, "");
        EXPECT_EQ(screen.grid.GetCells(note->ColIndex(), 3), "");
        screen.Fill();
        EXPECT_EQ(Shown(note), (odd.trimmed() + "||").toStdString());
    }
    const DataSet stored = connection.Query("select Ref1, Data from TQorvanStringGrid_UserRows order by Ref1");
    ASSERT_EQ(stored.RecordCount(), 2);
    EXPECT_EQ(stored.RowAt(1)["Data"].AsString(), "{}");
}

TEST(GridRowDataJson, KeepsOnlyWhatTheRowCarries)
{
    QWidget window;
    TQorvanStringGrid grid(&window);
    TQorvanGridUserInputCol* note = TQorvanGridUserInputCol::AddToGrid(grid, "note", "Note", {"a b", "c,d"});
    grid.AddCol({.Name = "other"});
    auto& data = grid.GetRowObject(1)->Attached<TQGUserRowData>();
    EXPECT_TRUE(data.AsJSON().isEmpty());
    data.BookMarkID = 4;
    EXPECT_EQ(QJsonDocument(data.AsJSON()).toJson(QJsonDocument::Compact), R"({"BookMarkID":4})");
    data.SetAsJSON(QJsonDocument::fromJson(R"({"BackColor":0,"ColsList":[{"ColName":"NOTE","UserData":"x|y\\z"},
                                                {"ColName":"gone","UserData":"lost"}]})")
                       .object());
    EXPECT_FALSE(data.BackColor.isValid());
    EXPECT_EQ(grid.GetCells(note->ColIndex(), 1), "x|y\\z");
    EXPECT_EQ(data.GetUserColData(*note), "x|y\\z");

    TQorvanGridUserInputCol* copy =
        TQorvanGridUserInputCol::AddToGrid(grid, "copy", "Copy", {}, dtString, note->AsJSON());
    ASSERT_EQ(copy->PickList().size(), 2u);
    EXPECT_EQ(copy->PickList()[1].Text, "c,d");
    EXPECT_EQ(copy->DataType(), note->DataType());
}

}  // namespace

namespace {

// The user's own columns come back after a restart, an expression over a typed-in column with its values.
TEST_F(GridRowDataTest, UserColumnsAndTheirExpressionsComeBackAfterARestart)
{
    {
        Screen screen(connection);
        TQorvanGridUserInputCol* qty = TQorvanGridUserInputCol::AddToGrid(screen.grid, "qty", "Qty", {}, dtFloat);
        auto* twice = ExpressionCols::AddExperCol(screen.grid, "ExperCol_1", "Twice", "\"qty\" * 2 + \"_SUM_qty\"");
        twice->CreatedUser = 5;
        screen.Fill();
        screen.TypeInto(qty, 1, "4");
        screen.TypeInto(qty, 3, "1.5");
        EXPECT_EQ(Shown(twice), "13.5|5.5|8.5");
    }
    Screen screen(connection);
    const auto* twice = dynamic_cast<TQorvanGridExpressionCol*>(screen.grid.ColByName("ExperCol_1"));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->Title(), "Twice");
    EXPECT_EQ(twice->CreatedUser, 5);
    screen.Fill();
    EXPECT_EQ(Shown(screen.grid.ColByName("qty")), "4||1.5");
    EXPECT_EQ(Shown(twice), "13.5|5.5|8.5");
}

}  // namespace
