// Filling the grid, and keeping its layout.
#include "GridFixture.h"

#include "Grids/GridLayout.h"
#include "core/sql/SqlThread.h"
#include "support/DatabaseTest.h"

namespace {

QJsonObject Json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

const QJsonObject Report = Json(R"({
    "columns": [{"text": "-", "datafield": "id", "canshow": false},
                {"text": "Client", "datafield": "client", "width": "120"},
                {"text": "Total", "datafield": "total", "width": "90"},
                {"text": "Rate", "datafield": "rate", "HIDDEN": true},
                {"text": "Date", "datafield": "date"}],
    "datafields": [{"name": "id", "itype": 1}, {"name": "client", "itype": 1}, {"name": "total", "itype": 3},
                   {"name": "rate", "itype": 6}, {"name": "date", "itype": 4}],
    "DATA": [{"id": "7", "client": "Omar", "total": 0.1, "rate": 0.00125, "date": "05/03/2026"},
             {"id": "9", "client": "Adel", "total": 1234567890.12, "date": "20/01/2026", "rowstyle": "color:red;font-style:bold"}]})");

class GridDatabase : public DatabaseTest
{
protected:
    GridDatabase()
    {
        TQorvanStringGrid::Defaults().ClassSaveOptions = {.DBConnection = &connection, .AppID = 40, .UserID = 5};
    }
    ~GridDatabase() override { TQorvanStringGrid::Defaults().ClassSaveOptions = {}; }

    static std::unique_ptr<TQorvanStringGrid> OpenReport(int number)
    {
        auto opened = std::make_unique<TQorvanStringGrid>();
        opened->setObjectName("SGrid");
        opened->SaveOptions.SaveParameters.SubWindowID = number;
        opened->LoadGrid();
        opened->InitAndFillSuperO(Report);
        return opened;
    }

    Tconnection connection{EmptyDatabase()};
    TQorvanStringGrid grid;
};

}  // namespace

TEST_F(GridDatabase, ADatasetFillsTheColumnsOfItsNames)
{
    const TQorvanGridCol* amount = grid.AddCol({.Name = "AMOUNT", .DataType = dtFloat});
    const TQorvanGridCol* day = grid.AddCol({.Name = "moment", .DataType = dtDate});
    const TQorvanGridCol* posted = grid.AddCol({.Name = "posted", .DataType = dtBoolean});
    const TQorvanGridCol* other = grid.AddCol({.Name = "other"});
    TQuery query(connection,
                 R"(select cast(12.5 as decimal(28,10)) amount, timestamp '2026-03-05 10:20:00' moment, 'Y' posted
                                union all select null, timestamp '1899-12-30 00:00:00', 'N')");
    EXPECT_THROW(grid.FillFromDataTable(query), EStringGrid);

    query.Open();
    grid.FillFromDataTable(query);
    grid.FillFromDataTable(query);
    EXPECT_EQ(Shown(amount), "12.5|");
    EXPECT_EQ(Shown(day), "05/03/2026|");
    EXPECT_EQ(Shown(posted), "1|0");
    EXPECT_EQ(Shown(other), "|");
}

TEST_F(GridDatabase, RowsThatShareATextKeepTheirOwnWhenOneChanges)
{
    const TQorvanGridCol* kind = grid.AddCol({.Name = "kind"});
    const TQorvanGridCol* code = grid.AddCol({.Name = "code", .DataType = dtInteger});
    TQuery query(connection, "select concat('k', seq % 3) kind, seq code from seq_1_to_3000");
    query.Open();
    grid.FillFromDataTable(query);
    grid.SetCells(kind->ColIndex(), 1, "changed");
    EXPECT_EQ(grid.GetCells(kind->ColIndex(), 1), "changed");
    EXPECT_EQ(grid.GetCells(kind->ColIndex(), 4), "k1");
    EXPECT_EQ(grid.GetCells(code->ColIndex(), 2049), "2049");
    EXPECT_EQ(grid.GetCells(code->ColIndex(), 3000), "3000");
}

TEST_F(GridDatabase, AWorkerFillsItsGridInOneBatchOnTheMainThread)
{
    const TQorvanGridCol* seq = grid.AddCol({.Name = "seq", .DataType = dtInteger});
    grid.ConnectedThread = "numbers";
    QList<QThread*> endedOn;
    grid.OnEndUpdate.Add([&] { endedOn << QThread::currentThread(); });

    TQuery(connection, "select seq from seq_1_to_3")
        .Open({.RunThreaded = true, .ThreadName = "NUMBERS", .OnResult = [&](TQuery& rows) {
                   grid.FillFromDataTable(rows);
               }});
    TSQLThread::WaitForThread("NUMBERS");
    Ui::Settle();
    EXPECT_EQ(Shown(seq), "1|2|3");
    EXPECT_EQ(endedOn, QList<QThread*>{grid.thread()});
}

TEST_F(GridDatabase, AReportGivesColumnsRowsAndStyles)
{
    grid.AddRowNumCell();
    grid.InitAndFillSuperO(Report);
    EXPECT_EQ(ShownTitles(grid), "#|Client|Total|Date");
    EXPECT_EQ(Shown(grid.ColByName("total")), "0.1|1234567890.12");
    EXPECT_EQ(Shown(grid.ColByName("rate")), "0.00125|");
    EXPECT_TRUE(grid.ColByName("id")->Hidden());
    EXPECT_TRUE(grid.GetRowObject(2)->Legend()->IsBold);
    grid.SetSortedCol(grid.ColByName("date"));
    EXPECT_EQ(Shown(grid.ColByName("id")), "9|7");
}

TEST_F(GridDatabase, TheLayoutOutlivesRunsAndBelongsToOneUserAndReport)
{
    const auto first = OpenReport(42);
    first->ColByName("date")->MoveTo(1);
    first->ColByName("client")->SetTitle("العميل 'الأول'");
    first->ColByName("total")->SetVisible(false);
    first->ColByName("rate")->SetWidth(222);
    first->InitAndFillSuperO(Report);
    first->SaveGrid();

    const auto again = OpenReport(42);
    EXPECT_EQ(ShownTitles(*again), "Date|العميل 'الأول'|Rate");
    EXPECT_EQ(again->ColByName("rate")->Width(), 222);
    EXPECT_EQ(ShownTitles(*OpenReport(43)), "Client|Total|Date");
    TQorvanStringGrid::Defaults().ClassSaveOptions.UserID = 6;
    EXPECT_EQ(ShownTitles(*OpenReport(42)), "Client|Total|Date");
}

TEST_F(GridDatabase, TheLayoutKeepsWhatItDoesNotKnow)
{
    grid.AddCol({.Name = "a"});
    grid.Layout().SetAsJSON(Json(R"({"Future": 1, "Elements": {"Pivot": {"Rows": 2}},
                                     "Columns": [{"Name": "gone", "Width": 70}, {"Name": "a", "Extra": "x"}]})"));
    const QJsonObject saved = grid.Layout().AsJSON();
    EXPECT_EQ(saved["Future"], 1);
    EXPECT_EQ(saved["Elements"]["Pivot"]["Rows"], 2);
    EXPECT_EQ(saved["Columns"][0]["Width"], 70);
    EXPECT_EQ(saved["Columns"][1]["Extra"], "x");
}
