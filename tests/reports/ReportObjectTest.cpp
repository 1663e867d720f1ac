// The report object, its result and its tiles, over a report whose rows are fixed.
#include "core/sql/SqlThread.h"
#include "documents/queries/ReadRights.h"
#include "reports/ReportRegistry.h"
#include "reports/ReportTiles.h"
#include "reports/ReportUnit.h"
#include "session/DC_user_Unit.h"
#include "session/Languages.h"
#include "session/options/Options.h"
#include "support/ReportRun.h"
#include "support/SessionTest.h"

#include <QCoreApplication>
#include <QJsonDocument>

using namespace testing;

namespace {

constexpr int Sample = 12;  // a privilege that users can be denied, and no report of the registry

enum Trouble
{
    None,
    InThePlan,
    InAStage,
    Slow,
};

ReportPlan SamplePlan(const ReportValues& values)
{
    const int trouble = values.Integer("trouble");
    if (trouble == InThePlan)
        throw Exception("no plan");
    ReportPlan plan;
    // The costs end on half cents, which their cells take to the even cent.
    plan.Table("sample", Sql("select 'A' as acc, 5.004 * {} as `the sum`, 1.005 as cost union all select 'A', 7, 2.005 "
                             "union all select 'B', 3, 4",
                             values.Integer("factor")));
    if (trouble != None)
        plan.Execute(trouble == Slow ? Sql("select benchmark(1e12, sha2(rand(), 512))") : Sql("select no_such_column"));
    plan.Select = "select *, `the sum` as balance, date '2024-03-05' as day, 1.2345678 as rate from sample";
    plan.Filling.columnsumtotal = {{.fieldname = "balance", .OnChangeField = "acc"},
                                   {.fieldname = "the sum", .ConditionField = "acc", .ConditionFieldVal = "A"},
                                   {"cost"}};
    return plan;
}

ReportUnit SampleReport()
{
    const auto form = [](ReportForm& form) {
        form.Page("Main", {});
        form.Integer("factor", {}, 1);
        form.Integer("trouble", {});
        form.Date("DFrom", 25_tag, Today(), {.Enabled = false});
    };
    const auto columns = [](const ReportValues& values) -> ReportColumns {
        return {KeyColumn("acc"),
                AmountColumn("the_sum", 25_tag).AtLevel(10),
                DateColumn("day", 25_tag).AtLevel(20),
                RateColumn("rate", "Own").Hidden().AtLevel(1),
                AmountColumn("cost", {}).OnlyIf(MaySeeCosts(values.Session)),
                TextColumn("unserved", {})};
    };
    return {.Id = Sample,
            .Form = form,
            .Columns = columns,
            .Plan = SamplePlan,
            .OneValueTotal = "the sum",
            .TileParameters = {{"factor", "Item"}, {"DFrom", "From", true}}};
}

class Reports : public SessionTest
{
protected:
    static void SetUpTestSuite() { RegisterReport(SampleReport()); }

    std::unique_ptr<TBC_Report> NewReport(const ControlValues& values = {}, ReportDetail detail = {})
    {
        auto report = std::make_unique<TBC_Report>(session, Sample, detail);
        report->get_param_search();
        SetControls(report->json, values);
        return report;
    }

    ReportSearch Logged(bool threaded)
    {
        return {.AUseThreadSearch = threaded,
                .AAfterExecutePro = [this](const ReportRows&) { Calls << "rows"; },
                .OnError = [this](std::exception_ptr) { Calls << "error"; },
                .AOnEndPro = [this] { Calls << "end"; }};
    }

    TBC_RTD SavedTile(const QString& name)
    {
        TBC_RTD tile(session);
        tile.RTD_Name = name;
        tile.RTD_Type = Sample;
        tile.RTD_Params = NewReport({{"factor", 2}})->json.AsString(true);
        tile.saverecord();
        return tile;
    }

    ReportAnswer Answer;
    QStringList Calls;
};

TEST_F(Reports, RowsFollowTheColumnsAndSumsTheirRules)
{
    NewReport({}, {.ColsLevel = 10})->DoSearch(&Answer.Document);

    EXPECT_EQ(Answer.Rows().first().toObject(),
              (QJsonObject{{"acc", "A"}, {"the_sum", 5}, {"day", "2024-03-05"}, {"rate", 1.234568}, {"cost", 1}}));
    EXPECT_EQ(Answer.Total("balance"), 10);
    EXPECT_EQ(Answer.Total("the sum"), 12);
    EXPECT_EQ(Answer.Column("the_sum")["HIDDEN"], false);
    EXPECT_EQ(Answer.Column("day")["HIDDEN"], true);
    EXPECT_EQ(Answer.Column("day")["width"], "100");
    EXPECT_EQ(Answer.Column("rate")["HIDDEN"], true);
    EXPECT_FALSE(Answer.Column("acc").contains("filtertype"));

    // A total of amounts is the sum of the rows as they show them, 1.00 + 2.00 + 4, not 7.01; a tile gives the same.
    EXPECT_EQ(Answer.Numbers("cost"), (QList<double>{1, 2, 4}));
    EXPECT_EQ(Answer.Total("cost"), 7);
    NewReport()->DoSearch(&Answer.Document, {.AFillData = false});
    EXPECT_FALSE(Answer.Document.contains("DATA"));
    EXPECT_EQ(Answer.Total("cost"), 7);
}

TEST_F(Reports, AliasesKeyTheRowsByEnglishCaptions)
{
    const auto report = NewReport();
    report->SetUseAlias(true);
    report->DoSearch(&Answer.Document);

    EXPECT_THAT(Answer.Rows().first().toObject().keys(),
                UnorderedElementsAre("acc", "From_date", "From_date_1", "rate", "cost"));
    EXPECT_FALSE(Answer.Column("From_date_1").isEmpty());
    EXPECT_TRUE(RunReport(session, Sample).Column("From_date").isEmpty());
}

TEST_F(Reports, ColumnsCanFollowTheQuery)
{
    ReportResult result(session);
    const auto redLastRow = [](const WrittenCell& cell, QJsonObject& row) {
        if (cell.RowIndex + 1 == cell.RowCount)
            row["rowstyle"] = "color:red";
    };
    result.QryRepToJsonByQry(Db.Query("select 1 as `an id`, 2.5 as v union all select 2, 3"), {.StylePro = redLastRow});
    Answer.Document = result.ToJson();

    EXPECT_THAT(Answer.Numbers("an_id"), ElementsAre(1, 2));
    EXPECT_THAT(Answer.Texts("rowstyle"), ElementsAre("", "color:red"));
}

TEST_F(Reports, RowsWrittenTogetherMatchThoseWrittenCellByCell)
{
    // A style callback makes the rows be written one cell at a time; without one they are written together.
    const ReportColumns columns{KeyColumn("id"),
                                TextColumn("name", {}),
                                IntegerColumn("count", {}),
                                AmountColumn("the_sum", {}),
                                RateColumn("rate", {}),
                                BooleanColumn("done", {}),
                                DateColumn("day", {}),
                                TextColumn("name", {}),
                                TextColumn("unserved", {}),
                                AmountColumn("hidden", {}).Hidden(),
                                AmountColumn("count", {}).OnlyIf(false),
                                KeyColumn("Zeta"),
                                KeyColumn("alpha")};
    const auto extra = [](const Row& row, QJsonObject& written) {
        written["added"] = row["id"].AsInteger() * 2;
        if (row["id"].AsInteger() == 2)
            written.remove("name");
    };
    const auto written = [&](const Sql& select, bool cellByCell, bool withExtra) {
        ReportResult result(session, columns);
        RowFilling filling;
        if (cellByCell)
            filling.StylePro = [](const WrittenCell&, QJsonObject&) {};
        if (withExtra)
            filling.generalpro = extra;
        result.QryRepToJsonByCol(Db.Query(select), filling);
        return QString::fromUtf8(QJsonDocument(result.ToJson()).toJson(QJsonDocument::Compact));
    };
    const Sql rows = "select 1 as id, 'a' as name, 7 as count, 2.345 as `the sum`, 1.23456789 as rate, 1 as done, "
                     "date '2024-03-05' as day, 4 as hidden, 'z' as Zeta, 0.5 as alpha "
                     "union all select 2, null, null, null, null, null, null, null, null, null "
                     "union all select 3, 'c', -9000000000, 10, 0, 0, date '2024-12-31', -1.5, '', 3";
    // Neighbours that agree in some cells and not in others, a value that comes back, NULL beside an empty text, and
    // texts that change on every row, long enough that rows are written whole again from time to time.
    const Sql neighbours = "select seq as id, if(seq % 5 = 0, null, if(seq % 3 = 0, '', concat('name ', seq div 4))) "
                           "as name, seq div 7 as count, (seq % 4) * 1.5 as `the sum`, 1.5 as rate, seq % 2 as done, "
                           "date '2024-03-01' + interval (seq div 10) day as day, 4 as hidden, "
                           "repeat('z', seq % 40) as Zeta, if(seq % 6 < 3, 'x', null) as alpha from seq_1_to_90";
    // Under the other calendar a date is written as other text than the server sent.
    for (const bool hijri : {false, true}) {
        session.Options->UseHijriDate = hijri;
        for (const Sql& select : {rows, Sql("select * from ({}) as none where id > 9", rows), neighbours}) {
            for (const bool withExtra : {false, true}) {
                SCOPED_TRACE(select.Text().left(30).toStdString() + (withExtra ? " with extra cells" : "") +
                             (hijri ? " in hijri dates" : ""));
                EXPECT_EQ(written(select, false, withExtra), written(select, true, withExtra));
            }
        }
    }
}

TEST_F(Reports, AHeaderWrittenAgainFollowsTheLanguageTheCaptionsAndTheRights)
{
    // The same columns, written again after what their captions read or who may see them changed.
    const auto captions = [&](bool permitted) {
        Answer.Document =
            ReportResult(session, {AmountColumn("the_sum", 25_tag), TextColumn("name", "Own").OnlyIf(permitted)})
                .ToJson();
        return QStringList{Answer.Column("the_sum")["text"].toString(), Answer.Column("name")["text"].toString()};
    };
    const QString arabic = session.Text(25_tag);
    EXPECT_EQ(captions(true), QStringList({arabic, "Own"}));
    UseEnglish();
    EXPECT_EQ(captions(true), QStringList({"From date", "Own"}));
    session.LanguagesList->Selected().TermsArr.push_back({"date", "day"});
    EXPECT_EQ(captions(true), QStringList({"From day", "Own"}));
    EXPECT_EQ(captions(false), QStringList({"From day", ""}));
    session.SetLang_Code("ar");
    EXPECT_EQ(captions(true), QStringList({arabic, "Own"}));
    EXPECT_EQ(captions(false), QStringList({arabic, ""}));
}

TEST_F(Reports, WhatAUserMayNotSeeIsAbsent)
{
    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices}}));
    Answer = RunReport(session, Sample);
    EXPECT_THAT(Answer.Texts("cost"), ElementsAre("", "", ""));
    EXPECT_TRUE(Answer.Column("cost").isEmpty());
    EXPECT_EQ(Answer.Total("cost"), std::nullopt);

    LoginAs(company.AddUser({.Denied = {Sample}}));
    EXPECT_FALSE(NewReport()->DoSearch(nullptr, Logged(false)));
    EXPECT_THAT(Calls, IsEmpty());
    EXPECT_EQ(NewReport()->DoSearchOneResult(), session.Text(3966_tag));
}

TEST_F(Reports, AnUnknownReportIsEmpty)
{
    TBC_Report report(session, 123456);
    report.get_param_search();
    report.get_column_header();
    EXPECT_EQ(report.json.CatCount(), 0);
    EXPECT_TRUE(report.ColHeader.isEmpty());
    EXPECT_FALSE(report.DoSearch(nullptr));
    EXPECT_EQ(report.DoSearchOneResult(), "0");
}

TEST_F(Reports, EveryFailureReachesTheCallerBeforeTheEndCall)
{
    ExpectDatabaseError("no_such_column");
    for (const int trouble : {InThePlan, InAStage}) {
        const auto report = NewReport({{"trouble", trouble}});
        for (const bool threaded : {false, true}) {
            Calls.clear();
            report->DoSearch(&Answer.Document, Logged(threaded));
            TSQLThread::WaitForThread(report->ReportGuid());
            EXPECT_THAT(Calls, ElementsAre("error", "end"));
        }
        EXPECT_THROW(report->DoSearch(nullptr), Exception);
        report->DoSearch(nullptr, {.AUseThreadSearch = true});
        TSQLThread::WaitForThread(report->ReportGuid());
    }
    EXPECT_THAT(Messages, SizeIs(2));
    EXPECT_TRUE(Answer.Document.isEmpty());
}

TEST_F(Reports, ANewerRunReplacesASlowOneAndAClosedReportStopsIt)
{
    ExpectDatabaseError(1317);  // interrupted
    auto report = NewReport({{"trouble", Slow}});
    report->DoSearch(&Answer.Document, Logged(true));
    SetControls(report->json, {{"trouble", None}, {"factor", 2}});
    report->DoSearch(&Answer.Document, Logged(true));
    TSQLThread::WaitForThread(report->ReportGuid());
    EXPECT_THAT(Calls, UnorderedElementsAre("end", "rows", "end"));
    EXPECT_EQ(Answer.Total("the sum"), 17.01);

    Calls.clear();
    SetControls(report->json, {{"trouble", Slow}});
    report->DoSearch(&Answer.Document, Logged(true));
    report.reset();
    QCoreApplication::processEvents();
    EXPECT_THAT(Calls, IsEmpty());
}

TEST_F(Reports, ATileAnswersItsValueAndExposesItsParameters)
{
    SavedTile("Sum");
    TBC_RTD tile(session);
    tile.LoadLastElement();
    EXPECT_EQ(tile.ExecuteRtd(), "17.01");
    EXPECT_EQ(tile.RTD_Extraxted_properties(), "[{'prop':'Item','value':'2'},{'prop':'From','value':''}]");

    const QString before = tile.RTD_Params;
    tile.SetRTD_Extraxted_properties(R"([{"prop": "trouble", "value": 1}])");
    EXPECT_EQ(tile.RTD_Params, before);

    const QString changed = "[{'prop':'Item','value':'3'},{'prop':'From','value':'05/03/2024'}]";
    tile.SetRTD_Extraxted_properties(changed);
    tile.saverecord();
    tile.LoadRTD(QString(tile.RTD_UUID));
    EXPECT_EQ(tile.RTD_Extraxted_properties(), changed);
    EXPECT_EQ(tile.ExecuteRtd(), "22.01");
}

TEST_F(Reports, TilesHaveUniqueNamesAndBelongToTheirUser)
{
    TBC_RTD tile = SavedTile("Sum");
    EXPECT_REFUSED(SavedTile("Sum"), 1292);
    EXPECT_REFUSED(SavedTile(" "), 1293);
    EXPECT_REFUSED(TBC_RTD(session).ExecuteRtd(), 1291);
    EXPECT_REFUSED(tile.saverecord(), 0);

    LoginAs(company.AddUser());
    EXPECT_THAT(tbc_rtdlist(session).Items, IsEmpty());
    EXPECT_REFUSED(TBC_RTD(session).LoadRTD(tile.RTD_ID), 1290);
    EXPECT_REFUSED(tile.saverecord(), 1290);
    tile.deleterecord();

    LoginAsAdmin();
    tbc_rtdlist tiles(session);
    ASSERT_EQ(tiles.Items.size(), 1u);
    EXPECT_EQ(TBC_RTD::GetRtdOwnerUserInfo(session, tiles.Items[0].RTD_UUID).UserId, AdministratorId);
    tile.deleterecord();
    EXPECT_EQ(company.Count("tbl_rtd"), 0);
}

}  // namespace
