// The data builder's views in a real database, and the references that grid rows pick up as they are filled.
#include "DataBuilder/ColsList.h"
#include "DataBuilder/DynamicColumn.h"
#include "DataBuilder/Tables.h"
#include "DataBuilder/TreeStruct.h"
#include "GridTexts.h"
#include "Grids/GridLayout.h"
#include "Grids/QorvanStringGrid.h"
#include "Grids/extensions/frame/ParentFrame.h"
#include "core/AccProcs.h"
#include "core/QorvanApp.h"
#include "support/core/TestProcess.h"
#include "support/ui/UiTest.h"

#include "core/QorvanConnection.h"
#include "core/sql/Query.h"
#include "support/DatabaseTest.h"
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <QJsonArray>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// Accounts three levels deep: 1 > 2 > 4, 1 > 3, and 5 on its own.
const char* const AccountRows[] = {
    "create table acc (acc_id int primary key, acc_name varchar(40), acc_father int, balance decimal(12, 2))",
    "insert into acc values (1, 'Assets', 0, 0), (2, 'Cash', 1, 0), (3, 'Banks', 1, 0), (4, 'Safe', 2, 120.5), "
    "(5, 'Other', 0, 7)"};

class Accounts : public TQorvanDataBuliderTables
{
public:
    Accounts(Tconnection& connection, QString& guid) : TQorvanDataBuliderTables(connection, "Acc", "Accounts", guid)
    {
        Build();
    }

protected:
    void DefineTables() override
    {
        TQorvanDataBuliderTable& acc = NewTable("acc", "Account");
        acc.SQL().Add("select");
        acc.SQL().Add("acc_id as AccID", TQorvanDataBuliderSQL::ftKeyTree, "Number", true, "acc_id");
        acc.SQL().Add(", acc_name as AccName", TQorvanDataBuliderSQL::ftStringMainField, "Name");
        acc.SQL().Add(", acc_father as Father", TQorvanDataBuliderSQL::ftKeyForeignTree, "Father");
        acc.SQL().Add(", balance as Balance", TQorvanDataBuliderSQL::ftFloatField, "Balance");
        acc.SQL().Add("from acc");
    }
};

class DataBuilder : public DatabaseTest
{
protected:
    DataBuilder()
    {
        for (const char* statement : AccountRows)
            connection.Execute(Sql::Trusted(statement));
    }

    QStringList Views()
    {
        return connection.SelectTexts(
            Sql("select table_name from information_schema.views where table_schema = database() order by 1"));
    }

    Tconnection connection{EmptyDatabase()};
};

TEST_F(DataBuilder, MakesItsViewsInTheDatabaseAndDropsThemWhenItGoes)
{
    QString guid;
    {
        Accounts accounts(connection, guid);
        EXPECT_EQ(guid.size(), 10);
        const QString lower = guid.toLower();  // the server keeps names in lower case
        EXPECT_THAT(Views(), UnorderedElementsAre("db_acc_acc_" + lower, "db_acc_acc_orgin_" + lower,
                                                  "db_acc_acc_tree_" + lower));
        TQorvanDataBuliderTable& acc = *accounts.GetTableByName("ACC");
        EXPECT_TRUE(acc.HaveTreeTable());
        EXPECT_EQ(accounts.GetTableByPrimaryKeyName("accid"), &acc);

        // Each row's groups from itself upwards, and how many there are.
        QStringList paths;
        for (const Row& row :
             connection.Query(Sql("select AccID, _GroupsIDs, _OrderGroupsIDs, _AllGroups, _ParentGroupsCount from {} "
                                  "order by AccID",
                                  Identifier(acc.DBViewName()))))
            paths << QString("%1:%2:%3:%4:%5")
                         .arg(row[0].AsString(), row[1].AsString(), row[2].AsString(), row[3].AsString(),
                              row[4].AsString());
        EXPECT_THAT(paths, ElementsAre("1:1:1:Assets:1", "2:2,1:1,2:Cash,Assets:2", "3:3,1:1,3:Banks,Assets:2",
                                       "4:4,2,1:1,2,4:Safe,Cash,Assets:3", "5:5:5:Other:1"));

        ASSERT_TRUE(acc.GridRef());
        EXPECT_EQ(acc.GridRef()->RefName, "Acc_acc");
        EXPECT_THAT(acc.GridRef()->AutoLookupFields, ElementsAre("AccID", "acc_id"));
        EXPECT_EQ(GlobalDynamicData().GetRefByName("ACC_ACC"), acc.GridRef());
        EXPECT_THROW(GlobalDynamicData().NewReferance("acc_ACC", "", {}), EQG_DynamicData);
    }
    EXPECT_TRUE(Views().isEmpty());
    EXPECT_FALSE(GlobalDynamicData().GetRefByName("Acc_acc"));

    QString same = guid;
    const Accounts again(connection, same);
    EXPECT_EQ(same, guid);
    EXPECT_THAT(Views(), testing::Contains("db_acc_acc_" + guid.toLower()))
        << "the identifier given back names the views";
}

TEST_F(DataBuilder, LinesGiveTheirAliasesOriginsAndNamesAndAFailedViewRises)
{
    TQorvanDataBuliderSQL sql;
    sql.Add("  concat(a, b) as \"Full, Name\" ,", TQorvanDataBuliderSQL::ftStringField, "Full", false, "extra");
    EXPECT_EQ(sql.GetDataField(0)->Name, "Full Name,extra");
    EXPECT_EQ(sql.GetDataField(0)->OriginName, "concat(a b)");
    EXPECT_THROW(sql.Add("count(*)", TQorvanDataBuliderSQL::ftIntegerField, "Count"), EQorvanDataBuilder);
    sql.Add("", TQorvanDataBuliderSQL::wtDate, "Day", "day");
    EXPECT_EQ(sql.Lines().size(), 1u);

    QString guid;
    ExpectDatabaseError("no_such_column");
    TQorvanDataBuliderTables broken(connection, "Bad", "Bad", guid);
    TQorvanDataBuliderTable& table = broken.NewTable("nothing", "Nothing");
    table.SQL().Add("select no_such_column as x", TQorvanDataBuliderSQL::ftPrimaryKey, "X");
    table.SQL().Add("from acc");
    EXPECT_ANY_THROW(broken.Build());
}

TEST_F(DataBuilder, RowsPickUpTheirReferencesFromADatasetAndFromJson)
{
    QString guid;
    Accounts accounts(connection, guid);
    TQG_DynamicData::TReferance& ref = *accounts.GetTableByName("acc")->GridRef();
    ref.AddUniqueVal(9);

    TQorvanStringGrid grid;
    grid.setObjectName("Lines");
    grid.AddCol({.Name = "AccName"});
    TQuery query(connection, Sql("select acc_name AccName, acc_id AccID, acc_father ACC_ID from acc order by 2"));
    query.Open();
    grid.FillFromDataTable(query);
    std::vector<int> values;
    for (const TQorvanGridRow* row : grid.DataRows()) {
        values.push_back(const_cast<TQorvanGridRow*>(row)->Attached<TQG_RowReferances>().GetRefValue("acc_acc"));
    }
    // Both fields match a lookup name; the later one wins.
    EXPECT_THAT(values, ElementsAre(0, 1, 1, 2, 0));
    EXPECT_EQ(ref.UniqueValuesStrList(), "0,1,2,3,4,5,9");
    ASSERT_EQ(TQG_DynamicDataProcs::GetDataProcs(grid).UsedReferances().size(), 1u);

    grid.FillFromSuperO(
        QJsonDocument::fromJson(R"({"DATA": [{"AccName": "a", "AccID": 4}, {"AccName": "b", "AccID": 0}]})").object());
    EXPECT_EQ(grid.GetRowObject(1)->Attached<TQG_RowReferances>().GetRefValue("Acc_acc"), 4);
    EXPECT_TRUE(grid.GetRowObject(2)->Attached<TQG_RowReferances>().IsEmpty());
}

TEST_F(DataBuilder, AFillThatStartsAnotherGridsFillKeepsItsOwnReferences)
{
    QString guid;
    Accounts accounts(connection, guid);
    TQuery withRefs(connection, Sql("select acc_name AccName, acc_id AccID from acc order by 2"));
    withRefs.Open();
    TQuery withoutRefs(connection, Sql("select acc_name AccName from acc"));
    withoutRefs.Open();

    TQorvanStringGrid outer;
    TQorvanStringGrid inner;
    for (TQorvanStringGrid* grid : {&outer, &inner})
        grid->AddCol({.Name = "AccName"});
    // The other grid fills before the first row of this one.
    outer.OnFillProgress.Add([&](int, int) {
        inner.FillFromDataTable(withoutRefs);
        return true;
    });
    outer.FillFromDataTable(withRefs);

    std::vector<int> values;
    for (TQorvanGridRow* row : outer.DataRows())
        values.push_back(row->Attached<TQG_RowReferances>().GetRefValue("acc_acc"));
    EXPECT_THAT(values, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_EQ(TQG_DynamicDataProcs::GetDataProcs(outer).UsedReferances().size(), 1u);
    EXPECT_TRUE(TQG_DynamicDataProcs::GetDataProcs(inner).UsedReferances().empty());
    EXPECT_TRUE(inner.GetRowObject(inner.FirstDataRow())->Attached<TQG_RowReferances>().IsEmpty());
}

TEST_F(DataBuilder, TheValuesOfAllRowsGoToAMemoryTableAThousandRowsACommand)
{
    QString guid;
    Accounts accounts(connection, guid);
    TQorvanStringGrid grid;
    grid.setObjectName("Many");
    grid.AddCol({.Name = "AccID", .DataType = dtInteger});
    TQuery query(connection, Sql(R"(with d(i) as (select 0 union select 1 union select 2 union select 3 union select 4
                                                  union select 5 union select 6 union select 7 union select 8
                                                  union select 9)
                                    select 1 + a.i + 10 * b.i + 100 * c.i + 1000 * e.i AccID from d a, d b, d c, d e
                                    where a.i + 10 * b.i + 100 * c.i + 1000 * e.i < 2500 order by 1)"));
    query.Open();
    grid.FillFromDataTable(query);
    grid.GetRowObject(7)->Attached<TQG_RowReferances>().AddOrSetVal(*accounts.GetTableByName("acc")->GridRef(), 0);

    TQG_DynamicDataProcs& procs = TQG_DynamicDataProcs::GetDataProcs(grid);
    const QString table = procs.UploadReferancesToDatabase(&connection);
    EXPECT_EQ(table, "Grid_Many_Refers");
    const TQuery uploaded = connection.Query(
        Sql("select count(*), sum(Acc_acc), max(__RowNum), sum(Acc_acc = 0) from {}", Identifier(table)));
    const Row sums = uploaded.Current();
    EXPECT_EQ(sums[0].AsInteger(), 2500);
    EXPECT_EQ(sums[1].AsInteger(), 2500 * 2501 / 2 - 7);
    EXPECT_EQ(sums[2].AsInteger(), 2500);
    EXPECT_EQ(sums[3].AsInteger(), 1);
    procs.DestroyReferanceTempTable(&connection);
    ExpectDatabaseError("doesn't exist");
    EXPECT_ANY_THROW(connection.Query(Sql("select 1 from {}", Identifier(table))));
}

}  // namespace

namespace {

// Journal lines on the accounts, one on an account that the tables do not know, and eleven accounts under Other.
class AccountTree : public DataBuilder
{
protected:
    AccountTree()
    {
        connection.Execute(Sql(R"(insert into acc
            select 100 + i, concat('Sub ', i), 5, 0 from (select 1 i union select 2 union select 3 union select 4
            union select 5 union select 6 union select 7 union select 8 union select 9 union select 10 union select 11) n)"));
        connection.Execute(Sql("create table line (id int primary key, AccID int, amount decimal(12, 2))"));
        connection.Execute(Sql(R"(insert into line values (1, 4, 10), (2, 2, 5), (3, 3, 7.5), (4, 4, 2.25), (5, 99, 1),
                                  (6, 1, 100), (7, 110, 3), (8, 102, 4))"));
        connection.Execute(Sql(
            "insert into line select 100 + acc_id, acc_id, 0 from acc where acc_id > 100 and acc_id not in (102, 110)"));
        grid.setObjectName("Lines");
        grid.Connection = &connection;
        grid.AddCol({.Name = "id", .Title = "Line", .DataType = dtInteger});
        grid.AddCol({.Name = "amount", .Title = "Amount", .DataType = dtFloat});
        Fill();
    }

    void Fill()
    {
        TQuery query(connection, Sql("select * from line order by id"));
        query.Open();
        grid.FillFromDataTable(query);
        nodes.FillFromGridDataProc(grid);
    }

    // The rows as shown: a group's name and total, or a line's number.
    QStringList Shown()
    {
        QStringList shown;
        for (const TQorvanGridRow* row : grid.VisibleRows()) {
            const auto& place = const_cast<TQorvanGridRow*>(row)->Attached<TQorvanGridTreeStructRowSubObject>();
            shown << (place.IsGroupRow ? (place.IsUnknownGroup ? "?" : place.CurrGroupName) + '=' +
                                             grid.GetDisplayCell(1, row->Row())
                                       : grid.GetCells(0, row->Row()));
        }
        return shown;
    }

    TQorvanGridRow& GroupRow(const QString& name)
    {
        for (TQorvanGridRow* row : tree.TreeRows())
            if (row->Attached<TQorvanGridTreeStructRowSubObject>().CurrGroupName == name)
                return *row;
        throw std::runtime_error("no group " + name.toStdString());
    }

    QString guid;
    Accounts accounts{connection, guid};
    TQorvanStringGrid grid;
    TQorvanGridDataBuliderTreeNodeList nodes;
    TQG_DynamicTreeStruc& tree = grid.Attached<TQG_DynamicTreeStruc>();
};

TEST_F(AccountTree, RowsStandUnderTheirAccountsWithTotalsAndTheUnknownLast)
{
    ASSERT_EQ(nodes.TreeNodes().size(), 1u);
    EXPECT_EQ(nodes.TreeNodes().front()->Caption, "Account / شجرة Account");
    tree.AddTreeRows(nodes.TreeNodes().front());
    const QStringList shown = Shown();
    // Eleven subgroups of Other: the tenth follows the ninth.
    QStringList expected{"Assets=124.75", "6", "Cash=17.25", "2", "Safe=12.25", "1", "4", "Banks=7.5", "3", "Other=7"};
    for (int sub = 1; sub <= 11; ++sub)
        expected << QString("Sub %1=%2")
                        .arg(sub)
                        .arg(sub == 2    ? "4"
                             : sub == 10 ? "3"
                                         : "0")
                 << (sub == 2    ? "8"
                     : sub == 10 ? "7"
                                 : QString::number(200 + sub));
    expected << "?=1"
             << "5";
    // The totals as the database sums the lines of each account and of the accounts below it.
    EXPECT_EQ(shown.join(u'|').toStdString(), expected.join(u'|').toStdString());
    const double assets = double(connection.RunSelect(
        Sql("select sum(amount) from line l join {} v on v.AccID = l.AccID where find_in_set(1, v._GroupsIDs)",
            Identifier(accounts.GetTableByName("acc")->DBViewName())),
        0.0L));
    EXPECT_EQ(TAccProcs::FloatToStr(assets), "124.75");
}

TEST_F(AccountTree, TotalsFollowAnEditAndGroupsOpenCloseAndMove)
{
    tree.AddTreeRows(nodes.TreeNodes().front());
    int lineOfFive = -1;
    for (const TQorvanGridRow* row : grid.DataRows())
        if (grid.GetCells(0, row->Row()) == "2")
            lineOfFive = row->Row();
    grid.SetCells(1, lineOfFive, "8");
    EXPECT_EQ(grid.GetDisplayCell(1, GroupRow("Cash").Row()), "20.25");
    EXPECT_EQ(grid.GetDisplayCell(1, GroupRow("Assets").Row()), "127.75");

    tree.CloseTreeStrctRow(GroupRow("Cash"));
    tree.CloseTreeStrctRow(GroupRow("Assets"));
    tree.OpenTreeStrctRow(GroupRow("Assets"));
    EXPECT_EQ(Shown().mid(0, 4).join(u'|').toStdString(), "Assets=127.75|6|Cash=20.25|Banks=7.5")
        << "Cash shows, closed as it was";

    tree.MoveOrderTreeStrctRow(GroupRow("Cash"), false);
    EXPECT_EQ(Shown().mid(0, 5).join(u'|').toStdString(), "Assets=127.75|6|Banks=7.5|3|Cash=20.25");
    tree.MoveOrderTreeStrctRow(GroupRow("Assets"), true);
    EXPECT_EQ(Shown().front().toStdString(), "Assets=127.75") << "the first group cannot move up";

    // A sort by a column orders the lines within their groups, which keep their places.
    tree.MoveOrderTreeStrctRow(GroupRow("Banks"), false);
    tree.OpenTreeStrctRow(GroupRow("Cash"));
    TQorvanGridCol& amount = *grid.ColByName("amount");
    amount.SortMode = smAscending;
    grid.SetSortedCol(&amount);
    EXPECT_EQ(Shown().mid(0, 8).join(u'|').toStdString(), "Assets=127.75|6|Cash=20.25|2|Safe=12.25|4|1|Banks=7.5");
    amount.SortMode = smDescending;
    grid.SetSortedCol(&amount);
    EXPECT_EQ(Shown().mid(0, 8).join(u'|').toStdString(), "Assets=127.75|6|Cash=20.25|2|Safe=12.25|1|4|Banks=7.5");
    grid.CancelSort();
    EXPECT_EQ(Shown().mid(0, 8).join(u'|').toStdString(), "Assets=127.75|6|Cash=20.25|2|Safe=12.25|1|4|Banks=7.5");
    tree.CloseTreeStrctRow(GroupRow("Cash"));

    // A refill keeps which groups were open.
    Fill();
    tree.AddTreeRows(nodes.TreeNodes().front());
    EXPECT_EQ(Shown().mid(0, 4).join(u'|').toStdString(), "Assets=124.75|6|Cash=17.25|Banks=7.5");
}

}  // namespace

namespace {

TEST_F(AccountTree, TheHostFrameOffersTheTreeAndKeepsItAcrossARefill)
{
    TQorvanStringGrid::Defaults().ParentFrameClass = &TQGParentFrame::CreateFrameClass;
    for (const bool arabic : {true, false}) {
        TQorvanAccApplication host;
        host.TranslateByTag = [arabic](int tag) { return TextOfTag(tag, arabic); };
        AccApplication = &host;
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QWidget window;
        auto* shown = new TQorvanStringGrid;
        (new QVBoxLayout(&window))->addWidget(shown);
        shown->setObjectName("Lines");
        shown->Connection = &connection;
        shown->AddRowNumCell();
        shown->AddCol({.Name = "id", .Title = "Line", .DataType = dtInteger});
        shown->AddCol({.Name = "amount", .Title = "Amount", .DataType = dtFloat});
        TQuery query(connection, Sql("select * from line order by id"));
        query.Open();
        shown->FillFromDataTable(query);
        Ui::Show(window, {1000, 700});
        Ui::Settle();
        TQGParentFrame& frame = *TQGParentFrame::FrameOf(*shown);
        Ui::Settle();
        ASSERT_TRUE(Ui::Find<QToolButton>(frame, "btnShowTree").isVisible());
        ASSERT_EQ(frame.DynamicDataTreeList().TreeNodes().size(), 1u);
        frame.ShowTree(frame.DynamicDataTreeList().TreeNodes().front()->Caption);
        TQG_DynamicTreeStruc& shownTree = shown->Attached<TQG_DynamicTreeStruc>();
        EXPECT_TRUE(shownTree.IsShown());
        EXPECT_TRUE(Ui::Find<QWidget>(frame, "pnlTreeProp").isVisible());
        Ui::Screenshot(window, arabic ? "workbench-tree-arabic" : "workbench-tree-english");

        // The nine levels give the level button its figure; the button itself shows the tree chosen in the list.
        auto& levels = Ui::Find<QToolButton>(frame, "btnLevels");
        QMenu& menu = *levels.menu();
        ASSERT_EQ(menu.actions().size(), 9);
        EXPECT_EQ(menu.actions()[8]->objectName(), "mnuLevel8");
        menu.popup(levels.mapToGlobal(QPoint(0, levels.height())));
        Ui::Settle();
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.actions()[2]).center());
        Ui::Settle();
        EXPECT_EQ(levels.text(), QString(u'\u2462'));
        frame.ShowTree({});
        ASSERT_FALSE(shownTree.IsShown());
        Ui::Settle();
        Ui::Find<QComboBox>(frame, "cboDynamicTreeFields").setCurrentIndex(0);
        // The bar stays, as when another grid's tree is chosen in the list: here there is only the one.
        Ui::Find<QWidget>(frame, "pnlTreeProp").show();
        // Away from the side of its arrow, which opens the menu.
        Ui::Tap(levels, {levels.isRightToLeft() ? levels.width() - 5 : 4, levels.height() / 2});
        EXPECT_TRUE(shownTree.IsShown());
        EXPECT_EQ(levels.text(), QString(u'\u2462')) << "the button keeps the figure of its level";
        Ui::Find<QComboBox>(frame, "cboDynamicTreeFields").setCurrentIndex(-1);
        Ui::Tap(levels, {levels.isRightToLeft() ? levels.width() - 5 : 4, levels.height() / 2});
        Ui::Tap(Ui::Find<QToolButton>(frame, "btnApplyTree"));
        EXPECT_TRUE(shownTree.IsShown()) << "with no tree chosen in the list, the buttons leave the tree shown";
        EXPECT_TRUE(Ui::Find<QWidget>(frame, "pnlTreeProp").isVisible());
        menu.popup(levels.mapToGlobal(QPoint(0, levels.height())));
        Ui::Screenshot(menu, arabic ? "workbench-tree-levels-arabic" : "workbench-tree-levels-english");
        menu.close();

        shown->FillFromDataTable(query);
        Ui::Settle();
        EXPECT_TRUE(shownTree.IsShown()) << "the frame builds the tree again over the new rows";
        frame.ShowTree({});
        EXPECT_FALSE(shownTree.IsShown());
        AccApplication = nullptr;
    }
    TQorvanStringGrid::Defaults().ParentFrameClass = nullptr;
}

}  // namespace

namespace {

// Lines whose account is a foreign key to the accounts.
class Books : public TQorvanDataBuliderTables
{
public:
    Books(Tconnection& connection, QString& guid) : TQorvanDataBuliderTables(connection, "Books", "Books", guid)
    {
        Build();
    }

protected:
    void DefineTables() override
    {
        TQorvanDataBuliderTable& acc = NewTable("acc", "Account");
        acc.SQL().Add("select");
        acc.SQL().Add("acc_id as AccID", TQorvanDataBuliderSQL::ftPrimaryKey, "Number");
        acc.SQL().Add(", acc_name as AccName", TQorvanDataBuliderSQL::ftStringMainField, "Name");
        acc.SQL().Add(", balance as Balance", TQorvanDataBuliderSQL::ftFloatField, "Balance");
        acc.SQL().Add("from acc");
        TQorvanDataBuliderTable& line = NewTable("line", "Line");
        line.SQL().Add("select");
        line.SQL().Add("id as LineID", TQorvanDataBuliderSQL::ftPrimaryKey, "Line");
        line.SQL().AddForeignKey(", AccID as LineAcc", "Account", "AccID");
        line.SQL().Add(", amount as Amount", TQorvanDataBuliderSQL::ftFloatField, "Amount");
        line.SQL().Add("from line");
    }
};

class BooksTest : public DataBuilder
{
protected:
    BooksTest()
    {
        connection.Execute(Sql("create table line (id int primary key, AccID int, amount decimal(12, 2))"));
        connection.Execute(Sql("insert into line values (1, 4, 10), (2, 2, 5), (3, 99, 1), (4, 4, 2)"));
        made = std::make_unique<Books>(connection, guid);
    }

    qint64 Selects()
    {
        const TQuery status = connection.Query(Sql("show session status like 'Com_select'"));
        return status[1].AsInteger();
    }

    QString guid;
    std::unique_ptr<Books> made;
};

TEST_F(BooksTest, TheQueryJoinsResolvesForeignKeysAndFollowsAnOutsideTable)
{
    TQorvanDataBuliderTable& acc = *made->GetTableByName("acc");
    TQorvanDataBuliderTable& line = *made->GetTableByName("line");
    {
        TQorvanDataBuliderQuery query(connection, *made);
        query.AddSelectFields("acc", {"AccName", "Balance"});
        EXPECT_EQ(query.BuildSQLStrings().join(u'|').toStdString(),
                  ("SELECT|\tM1.AccID as \"M1_AccID\"|\t,M1.AccName as \"M1_AccName\"|\t,M1.Balance as \"M1_Balance\"|"
                   "FROM|\t" +
                   acc.DBViewName() + " M1|Where 1|order by null")
                      .toStdString());
    }
    {
        TQorvanDataBuliderQuery query(connection, *made);
        query.AddAggregateField(line, "Amount", TQorvanDataBuliderQuery::atCount);
        EXPECT_EQ(query.BuildSQLStrings().mid(0, 3).join(u'|').toStdString(),
                  "SELECT|\tcount(M1.Amount) as \"M1_Amount\"|FROM")
            << "a count alone selects no keys";
    }
    {
        TQorvanDataBuliderQuery query(connection, *made);
        query.AddSelectFields("line", {"LineAcc", "Amount"});
        query.AddWhereByKeysList("1,4");
        query.AddMasterTableJoin("refs", "Books_line", "__RowNum");
        const QStringList lines = query.BuildSQLStrings();
        EXPECT_EQ(lines[1].toStdString(), "\trefs.*");
        EXPECT_TRUE(lines.contains("\tLeft outer join " + acc.DBViewName() + " M1J1 on "));
        EXPECT_TRUE(lines.contains("\t\tM1J1.AccID = M1.LineAcc"));
        EXPECT_TRUE(lines.contains("\tand (M1.LineID in (1,4))"));
        EXPECT_EQ(lines.back().toStdString(), "\t, __RowNum");
        EXPECT_EQ(query.GetFieldSQLName(line, "lineacc"), "M1J1_AccName") << "the account's name, under the key's name";
    }
    TQorvanDataBuliderQuery wrong(connection, *made);
    EXPECT_THROW(wrong.AddSelectFields("acc", {"NoSuchField"}), EQorvanDataBuilder);
    EXPECT_THROW(wrong.AddSelectFields("nothing", {}), EQorvanDataBuilder);
    EXPECT_THROW(wrong.BuildSQLStrings(), EQorvanDataBuilder);
}

TEST_F(BooksTest, DynamicColumnsFillWithOneQueryPerListNotPerRow)
{
    TQorvanStringGrid grid;
    grid.setObjectName("Lines");
    grid.Connection = &connection;
    grid.AddCol({.Name = "id", .DataType = dtInteger});
    grid.AddCol({.Name = "AccID", .DataType = dtInteger});
    TQuery query(connection, Sql("select id, AccID from line order by id"));
    query.Open();
    grid.FillFromDataTable(query);

    const qint64 before = Selects();
    ASSERT_TRUE(DynamicColumns::AddDynamicColsToGrid(grid, "acc", "", "Books_acc", {"AccName", "Balance"},
                                                     {"Account", "Balance"}, false));
    EXPECT_EQ(Selects() - before, 1) << "two columns of one list, four rows, one query";
    const TQorvanGridCol* name = grid.ColByTitle("Account");
    const TQorvanGridCol* balance = grid.ColByTitle("Balance");
    ASSERT_TRUE(name && balance);
    EXPECT_EQ(name->DataType(), dtString);
    EXPECT_EQ(balance->DataType(), dtFloat);
    QStringList names;
    for (const TQorvanGridRow* row : grid.DataRows())
        names << name->DisplayText(*row);
    EXPECT_EQ(names.join(u'|').toStdString(), "Safe|Cash||Safe");
    EXPECT_EQ(name->IsUserCol(), true);
    EXPECT_EQ(grid.AddCol({.Name = "later"})->IsUserCol(), false) << "the grid's own class of columns is back";

    const qint64 refill = Selects();
    grid.FillFromDataTable(query);
    EXPECT_EQ(Selects() - refill, 1) << "a refill reads the dynamic columns again, once";
    EXPECT_EQ(name->DisplayText(*grid.GetRowObject(2)), "Cash");

    TQG_DynamicDataProcs::GetDataProcs(grid).ReferanceSetValue(*grid.GetRowObject(3), "books_acc", 1);
    EXPECT_EQ(name->DisplayText(*grid.GetRowObject(3)), "Assets");

    // After a restart the columns come back from the layout, and fill with the first fill, once.
    const QJsonObject layout = grid.Layout().AsJSON();
    TQorvanStringGrid again;
    again.setObjectName("Lines");
    again.Connection = &connection;
    again.AddCol({.Name = "id", .DataType = dtInteger});
    again.AddCol({.Name = "AccID", .DataType = dtInteger});
    again.Layout().SetAsJSON(layout);
    auto* loaded = dynamic_cast<TQorvanGridDynamicDataCol*>(again.ColByName(name->Name()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->AsJSON(), dynamic_cast<const TQorvanGridDynamicDataCol*>(name)->AsJSON());
    EXPECT_EQ(loaded->Title(), "Account");
    EXPECT_TRUE(loaded->ReadOnly);
    const qint64 load = Selects();
    again.FillFromDataTable(query);
    EXPECT_EQ(Selects() - load, 1);
    EXPECT_EQ(loaded->DisplayText(*again.GetRowObject(2)), "Cash");
    EXPECT_EQ(again.Layout().AsJSON()["DynamicCols"], layout["DynamicCols"]);
}

}  // namespace

namespace {

TEST_F(BooksTest, ThePickerOpensForeignKeysWhenAskedAndAddsTheTickedFieldsUnderTheirCaptions)
{
    TQorvanStringGrid grid;
    grid.setObjectName("Lines");
    grid.Connection = &connection;
    grid.AddCol({.Name = "LineID", .DataType = dtInteger});
    TQuery query(connection, Sql("select id LineID from line order by id"));
    query.Open();
    grid.FillFromDataTable(query);
    grid.SetRow(1);

    Tframe_DataBuilderColsList picker;
    picker.SetDataGrid(&grid);
    ASSERT_TRUE(picker.InitFrame(false));
    QTreeWidget& tables = picker.TreeTables();
    ASSERT_EQ(tables.topLevelItemCount(), 1);
    QTreeWidgetItem& lines = *tables.topLevelItem(0);
    ASSERT_EQ(lines.childCount(), 1);
    EXPECT_EQ(picker.NodeOf(lines.child(0)), nullptr) << "only a placeholder until the node opens";
    lines.setExpanded(true);
    ASSERT_EQ(lines.childCount(), 1);
    QTreeWidgetItem& account = *lines.child(0);
    EXPECT_EQ(account.text(0), "Account (Account)");

    tables.setCurrentItem(&account);
    TQorvanStringGrid& fields = picker.FieldsGrid();
    ASSERT_EQ(fields.DataRowsCount(), 2);  // the name and the balance
    EXPECT_EQ(fields.GetCells(2, 1), "Safe") << "the current line's account";
    fields.WriteCellValue(1, 1, true, "Account name");
    EXPECT_EQ(picker.SelectedCount(), 1);
    picker.AddColsToGrid(true);
    const TQorvanGridCol* added = grid.ColByTitle("Account name");
    ASSERT_TRUE(added);
    const auto* dynamic = dynamic_cast<const TQorvanGridDynamicDataCol*>(added);
    ASSERT_TRUE(dynamic);
    EXPECT_EQ(dynamic->TablesList, "line,acc");
    EXPECT_EQ(dynamic->FieldsKeysList, ",LineAcc");
    EXPECT_EQ(added->DisplayText(*grid.GetRowObject(2)), "Cash");
}

}  // namespace

namespace {

// Lines that reach the groups of a region only through six foreign keys: line > shop > street > town > district >
// province > region. Three keys lead back to a table already passed: the street's own next street, the district's
// town and the region's first line.
class Chain : public TQorvanDataBuliderTables
{
public:
    Chain(Tconnection& connection, QString& guid) : TQorvanDataBuliderTables(connection, "Chain", "Chain", guid)
    {
        Build();
    }

    static constexpr const char* Steps[] = {"line", "shop", "street", "town", "district", "province"};

protected:
    void DefineTables() override
    {
        for (int step = 0; step < 6; ++step) {
            TQorvanDataBuliderTable& table = NewTable(QString("c_") + Steps[step], Steps[step]);
            table.SQL().Add("select");
            table.SQL().Add(QString("id as K%1").arg(step), TQorvanDataBuliderSQL::ftPrimaryKey, "Number");
            table.SQL().AddForeignKey(QString(", next_id as Next%1").arg(step), QString("to %1").arg(step + 1),
                                      QString("K%1").arg(step + 1));
            if (step == 2)
                table.SQL().AddForeignKey(", back_id as Back2", "next street", "K2");
            if (step == 4)
                table.SQL().AddForeignKey(", back_id as Back4", "its town", "K3");
            table.SQL().Add(QString("from c_") + Steps[step]);
        }
        TQorvanDataBuliderTable& region = NewTable("c_region", "region");
        region.SQL().Add("select");
        region.SQL().Add("id as K6", TQorvanDataBuliderSQL::ftKeyTree, "Number", true, "id");
        region.SQL().Add(", name as RegionName", TQorvanDataBuliderSQL::ftStringMainField, "Name");
        region.SQL().Add(", father as RegionFather", TQorvanDataBuliderSQL::ftKeyForeignTree, "Father");
        region.SQL().AddForeignKey(", back_id as Back6", "first line", "K0");
        region.SQL().Add("from c_region");
    }
};

class ChainTree : public DatabaseTest
{
protected:
    ChainTree()
    {
        // Line 1 comes to the region North, line 2 to its parent Land, line 3 to none.
        for (const char* step : Chain::Steps) {
            const Identifier table(QString("c_") + step);
            connection.Execute(Sql("create table {} (id int primary key, next_id int, back_id int)", table));
            connection.Execute(Sql("insert into {} values (1, 1, 1), (2, 2, 2), (3, 9, 3)", table));
        }
        connection.Execute(Sql("update c_province set next_id = 3 - id where id < 3"));
        connection.Execute(
            Sql("create table c_region (id int primary key, name varchar(20), father int, back_id int)"));
        connection.Execute(Sql("insert into c_region values (1, 'Land', 0, 1), (2, 'North', 1, 1)"));
        connection.Execute(Sql("create table lines_in (K0 int, amount decimal(12, 2))"));
        connection.Execute(Sql("insert into lines_in values (1, 10), (2, 5), (1, 2), (3, 4)"));
        chain = std::make_unique<Chain>(connection, guid);
        grid.setObjectName("ChainLines");
        grid.Connection = &connection;
        grid.AddCol({.Name = "K0", .Title = "Line", .DataType = dtInteger});
        grid.AddCol({.Name = "amount", .Title = "Amount", .DataType = dtFloat});
        TQuery query(connection, Sql("select * from lines_in"));
        query.Open();
        grid.FillFromDataTable(query);
    }

    Tconnection connection{EmptyDatabase()};
    QString guid;
    std::unique_ptr<Chain> chain;
    TQorvanStringGrid grid;
};

TEST_F(ChainTree, AChainOfForeignKeysIsFollowedToItsEndAndNeverBackToATableItPassed)
{
    TQorvanGridDataBuliderTreeNodeList nodes;
    nodes.FillFromGridDataProc(grid);
    // One node for each table of the chain, each once: no key that leads back adds a node.
    QStringList tables;
    for (const auto& node : nodes.Nodes())
        tables << node->Table->Name();
    EXPECT_THAT(tables, ElementsAre("c_line", "c_shop", "c_street", "c_town", "c_district", "c_province", "c_region"));
    ASSERT_EQ(nodes.TreeNodes().size(), 1u);
    const TQorvanDataBuliderTreeNode& region = *nodes.TreeNodes().front();
    EXPECT_EQ(region.Caption.toStdString(), "line - to 1 - to 2 - to 3 - to 4 - to 5 - to 6 / " +
                                                region.Table->AllGroupsNameField()->Caption.toStdString());

    // Six joins bring each line to its region's groups.
    TQG_DynamicTreeStruc& tree = grid.Attached<TQG_DynamicTreeStruc>();
    tree.AddTreeRows(&region);
    QStringList shown;
    for (const TQorvanGridRow* row : grid.VisibleRows()) {
        const auto& place = const_cast<TQorvanGridRow*>(row)->Attached<TQorvanGridTreeStructRowSubObject>();
        shown << (place.IsGroupRow
                      ? (place.IsUnknownGroup ? "?" : place.CurrGroupName) + '=' + grid.GetDisplayCell(1, row->Row())
                      : grid.GetCells(0, row->Row()));
    }
    EXPECT_EQ(shown.join(u'|').toStdString(), "Land=17|2|North=12|1|1|?=4|3");
}

}  // namespace
