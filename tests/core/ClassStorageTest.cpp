#include "core/QorvanStorage.h"
#include "support/DatabaseTest.h"

namespace {

struct ClassStorage : DatabaseTest
{
    Tconnection Db{EmptyDatabase()};
    TssClassSaveOptions Options{.DBConnection = &Db, .AppID = 40, .UserID = 1};
    TQorvanClassStorage Storage{"TGrid", Options};
    const StorageKey Layout{"grid", "form", "layout"};

    int RowCount() { return Db.RunSelect("select count(*) from TGrid_Options", 0); }
};

TEST_F(ClassStorage, KeepsAValueForEachUserAndSubWindow)
{
    const QString text = " it's \\ عربي ğ ";
    Storage.SetValue({}, Layout, "first");
    Storage.Commit();
    Storage.SetValue({}, Layout, text);
    Options.UserID = 2;
    EXPECT_EQ(Storage.GetValue({}, Layout), "");
    Storage.SetValue({}, Layout, "other");
    EXPECT_EQ(Storage.GetValue({.SubWindowID = 3}, Layout), "");
    Storage.Commit();

    EXPECT_EQ(RowCount(), 2);
    TQorvanClassStorage again("TGrid", Options);
    EXPECT_EQ(again.GetValue({}, Layout), "other");
    EXPECT_EQ(again.GetAllUsersValues({.IncludeParameters = spSubWindowID}, Layout), (QStringList{text, "other"}));
}

TEST_F(ClassStorage, AFailedCommitCanBeRepeatedWithoutDoubles)
{
    Storage.SetValue({}, Layout, "good");
    Storage.SetValue({}, {"grid", "form", "colours"}, "too long");
    Db.Execute("alter table TGrid_Options modify KeyValue varchar(4)");
    ExpectDatabaseError("Data too long");
    EXPECT_THROW(Storage.Commit(), EDatabaseError);

    Db.Execute("alter table TGrid_Options modify KeyValue longtext");
    Storage.Commit();
    EXPECT_EQ(RowCount(), 2);
}

TEST_F(ClassStorage, RefusesAScopeWithoutItsValue)
{
    for (const TssIncludeParameter scope : {spComputer, spWindowID, spExtraParameter})
        EXPECT_THROW(Storage.GetValue({.IncludeParameters = scope}, Layout), EQorvanStorage);
    EXPECT_THROW(Storage.GetValue({.SaveMethod = smLocalFile}, Layout), EQorvanStorage);
    EXPECT_THROW(Storage.GetValue({}, {"grid", "", "layout"}), EQorvanStorage);
}

TEST_F(ClassStorage, DetailsJoinTheRowsThatTheyBelongTo)
{
    TQorvanClassDetailsStorage details("TGrid", Options, "Notes");
    const StoragePlace place{"grid", "form"};
    EXPECT_EQ(details.GetValuesParameters(place).RefMaxID, 0);
    const int id = details.SaveValue(place, {0, 5, 1, "draft"});
    details.SaveValue(place, {id, 5, 1, "note"});
    details.SaveValue(place, {0, 9, 1, "not shown"});
    details.SaveValue({"grid", "other form"}, {0, 5, 1, "foreign"});
    EXPECT_EQ(details.GetValuesParameters(place).RefMaxID, 9);

    Db.Execute("create table shown select 5 as ID, 1 as kind, 77 as __RowNum");
    const TQuery rows = Db.Query(details.JoinReferTable(place, "shown", "ID", "kind"));
    ASSERT_EQ(rows.RecordCount(), 1);
    EXPECT_EQ(rows["DBID"].AsInteger(), id);
    EXPECT_EQ(rows["RowID"].AsInteger(), 77);
    EXPECT_EQ(rows["Data"].AsString(), "note");
}

}  // namespace
