#include "dashboard/Dashboard.h"
#include "accounts/AccFunctions.h"
#include "accounts/vouchers/Postings.h"
#include "core/QorvanConnection.h"
#include "dashboard/Sections.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"
#include "support/Bills.h"
#include "support/ReportLedger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <numeric>

using namespace testing;

namespace {

// On the books of ReportLedger, or on those of AccountLedger with its cost centres.
template <class Books>
class DashboardOn : public Books
{
protected:
    int Add(int funcId, const QString& params = "{}", int userId = 0, int order = 0, const QString& visible = "Y")
    {
        return dashboard.add_section(funcId, "Caption", params, visible, order, "", userId);
    }

    std::unique_ptr<TDC_section> Run(int funcId, const QString& params)
    {
        auto section = TDC_section::Create_andload_Report_byid(this->session, Add(funcId, params));
        section->Do_new_Report();
        return section;
    }

    static QJsonObject Object(const QString& json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

    // Label and value of each slice or bar.
    static QMap<QString, double> Chart(const TDC_section& section)
    {
        const QJsonObject chart = Object(section.AsJson());
        QMap<QString, double> values;
        for (const QJsonValue& row : chart["data"].toArray())
            values[row[chart["Name"].toString()].toString()] += row[chart["Value"].toString()].toDouble();
        return values;
    }

    static QMap<QString, double> Grid(const QString& json, const QString& name, const QString& value)
    {
        QMap<QString, double> values;
        for (const QJsonValue& row : Object(json)["DATA"].toArray())
            values[row[name].toVariant().toString()] += row[value].toVariant().toDouble();
        return values;
    }

    static QMap<QString, double> Grid(const ReportAnswer& answer, const QString& name, const QString& value)
    {
        return Grid(QString::fromUtf8(QJsonDocument(answer.Document).toJson()), name, value);
    }

    int Other()
    {
        if (FOther == 0)
            FOther = this->company.AddUser();
        return FOther;
    }

    TBC_db dashboard{this->session};

private:
    int FOther = 0;
};

using Dashboard = DashboardOn<ReportLedger>;
using DashboardAccounts = DashboardOn<AccountLedger>;

TEST_F(Dashboard, SectionsAreStoredInTheOrderOfTheirUser)
{
    EXPECT_EQ(TDC_section::Create_andload_Report_byid(session, Add(12, "{}", 0, 0))->user_snap_Order, 1);
    Add(12, "{}", 0, 4);
    const int hidden = Add(25, "{}", 0, 0, "N");
    EXPECT_EQ(Db.RunSelect(Sql("select user_snap_Order from user_dashboard where user_snap_id = {}", hidden), 0), 5);
    EXPECT_EQ(Db.RunSelect(Sql("select user_id from user_dashboard where user_snap_id = {}", hidden), 0),
              session.user->UserID);
    Add(17);
    Add(40);
    Add(12, "{}", Other());

    dashboard.Load_Reports(false, 0);
    ASSERT_EQ(dashboard.count(), 2);
    EXPECT_EQ(dashboard.Get(1).user_snap_Order, 4);
    dashboard.Load_Reports(true, 0);
    EXPECT_EQ(dashboard.count(), 3);
    dashboard.Load_Reports(true, 25);
    ASSERT_EQ(dashboard.count(), 1);
    EXPECT_EQ(dashboard.Get(0).user_snap_isvisible, "N");
    EXPECT_EQ(dashboard.Get(0).user_snap_type, SectionDisplay::Grid);
}

TEST_F(Dashboard, ASectionOfAnotherUserOrOfNoKindIsNotFound)
{
    const auto code = [&](int id) {
        try {
            TDC_section::Create_andload_Report_byid(session, id);
        } catch (const EAccountException& error) {
            return error.ErrorCode;
        }
        return 0;
    };
    EXPECT_EQ(code(Add(12, "{}", Other())), 13001);
    EXPECT_EQ(code(Add(17)), 13001);
    EXPECT_EQ(code(12345), 13001);
    const int receivable = Add(1, "not json");
    auto section = TDC_section::Create_andload_Report_byid(session, receivable);
    EXPECT_EQ(section->user_func_params(), "not json");
}

// Every function id but 17 makes a section; an operation that its kind lacks raises rather than answering nothing.
TEST_F(Dashboard, EveryFunctionIdMakesItsSection)
{
    for (int id = -1; id <= 33; ++id) {
        SCOPED_TRACE(id);
        const auto section = TDC_section::create_sec_by_func_id(session, id);
        EXPECT_EQ(section != nullptr, id >= 0 && id <= 32 && id != 17);
        if (section && id >= 4 && id != 30) {
            EXPECT_FALSE(section->get_sec_name().isEmpty());
        }
    }
    const auto plain = TDC_section::create_sec_by_func_id(session, 3);
    try {
        plain->Do_new_Report();
        FAIL();
    } catch (const EAccountException& error) {
        EXPECT_EQ(error.ErrorCode, SectionMissingCode);
    }
}

TEST_F(Dashboard, AUserChangesOnlyHisOwnSections)
{
    const int theirs = Add(12, R"({"cur":1})", Other());
    Tconnection& connection = *session.Connection;
    const int me = session.user->UserID;
    TDC_section::deletesec(theirs, me, connection);
    TDC_section::changeorder(theirs, 9, me, connection);
    TDC_section::changegroup(theirs, "mine", me, connection);
    const TQuery row = Db.Query(Sql("select * from user_dashboard where user_snap_id = {}", theirs));
    ASSERT_FALSE(row.IsEmpty());
    EXPECT_EQ(row.RowAt(0)["user_snap_Order"].AsInteger(), 1);
    EXPECT_EQ(row.RowAt(0)["user_snap_group"].AsString(), "");

    // A section written back stays its owner's, and another's row is refused.
    auto mine = TDC_section::Create_andload_Report_byid(session, Add(12));
    mine->user_snap_caption = "Renamed";
    mine->update();
    EXPECT_EQ(
        Db.RunSelect(Sql("select user_snap_caption from user_dashboard where user_snap_id = {}", mine->user_snap_id),
                     QString()),
        "Renamed");
    mine->user_snap_id = theirs;
    EXPECT_THROW(mine->update(), EAccountException);
    EXPECT_EQ(Db.RunSelect(Sql("select user_id from user_dashboard where user_snap_id = {}", theirs), 0), Other());

    EXPECT_TRUE(TDC_section::changegroup(theirs, "x", Other(), connection));
    EXPECT_TRUE(TDC_section::deletesec(theirs, Other(), connection));
    EXPECT_FALSE(Db.CheckIfQueryHaveResult(Sql("select 1 from user_dashboard where user_snap_id = {}", theirs)));
}

TEST_F(Dashboard, AFailedInsertGivesNoOtherRowsId)
{
    ExpectDatabaseError(1644);
    Add(12);
    session.Connection->FailStatement(1);
    EXPECT_THROW(dashboard.add_section(12, "x", "{}", "Y", 3, ""), Exception);
    session.Connection->FailStatement(0);
    EXPECT_EQ(Db.RunSelect("select count(*) from user_dashboard", 0), 1);
}

// Stored text reaches the page inside a script element: it must neither end the string nor the element.
TEST_F(Dashboard, ScriptAndJsonAreSafeForAnyText)
{
    const QString nasty = QString::fromUtf8("Sa\"mir\\ </script><b> one\ntwo\r\u2028 \u200f\u0645");
    Db.Execute(Sql("update client set Client_Name = {} where Client_ID = {}", nasty, Samir.Id));
    const int id = dashboard.add_section(12, nasty, QString(R"({"cur":1,"clients":[%1],"groups":[]})").arg(Samir.Id),
                                         "Y", 0, nasty);
    auto section = TDC_section::Create_andload_Report_byid(session, id);
    const QString script = section->get_params_as_JSstring();
    section->Do_new_Report();
    const QString json = section->AsJson();
    for (const QString& text : {script, json}) {
        EXPECT_FALSE(text.contains(u'<'));
        EXPECT_FALSE(text.contains(u'\n') || text.contains(QChar(0x2028)));
    }
    // Each string literal of the script reads back as the stored text.
    int found = 0;
    for (const QString& statement : script.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = statement.indexOf(u'=');
        const QString literal = statement.mid(equals + 1);
        if (!literal.startsWith(u'"'))
            continue;
        const QJsonArray parsed = QJsonDocument::fromJson(("[" + literal + "]").toUtf8()).array();
        ASSERT_EQ(parsed.size(), 1) << literal.toStdString();
        found += parsed[0].toString() == nasty;
    }
    EXPECT_EQ(found, 3);  // caption, group and the client's name
    EXPECT_EQ(Object(json)["DATA"].toArray()[0].toObject()["clientname"].toString(), nasty);
}

// Ids come from the stored parameters: only integers reach the SQL and the script.
TEST_F(Dashboard, ListsAreReadAsIntegers)
{
    const auto section = Run(
        25, QString(R"({"statustype":4,"fromval":"-1000","toval":"1000","mats":["%1","1) or (1=1"],"classes":["0"]})")
                .arg(Oil.Id));
    EXPECT_THAT(Grid(section->AsJson(), "Mat_NAme", "St_Amount").keys(), ElementsAre("Oil"));
    EXPECT_THAT(section->get_params_as_JSstring().toStdString(),
                HasSubstr(QString("sec_data.mat_list[0].id=%1;").arg(Oil.Id).toStdString()));
    EXPECT_THAT(section->get_params_as_JSstring().toStdString(), Not(HasSubstr("1=1")));
    // A currency stored as text is the same currency.
    for (const int funcId : {4, 12, 13, 16}) {
        EXPECT_THAT(Run(funcId, R"({"cur":"1","ids":[],"clients":[],"groups":[],"vendors":[]})")
                        ->get_params_as_JSstring()
                        .toStdString(),
                    HasSubstr("sec_data.sec_cur_id=1;"))
            << funcId;
    }
}

TEST_F(Dashboard, BalancesAreThoseOfTheReports)
{
    const ReportAnswer clients = RunReport(session, 187);
    const auto ofClients = Run(12, R"({"cur":1,"clients":[],"groups":[]})");
    EXPECT_EQ(Grid(ofClients->AsJson(), "clientname", "balance"),
              (QMap<QString, double>{{"Huda", 121}, {"Samir", 50}}));
    QMap<QString, double> reported;
    for (const QJsonValue& row : clients.Rows())
        reported[row["cname"].toString()] += row["MadeanBal"].toDouble() - row["DaenBal"].toDouble();
    EXPECT_EQ(reported.value("Samir"), 50);
    EXPECT_EQ(reported.value("Huda"), 121);
    EXPECT_EQ(Grid(Run(13, R"({"cur":1,"vendors":[]})")->AsJson(), "clientname", "balance"),
              (QMap<QString, double>{{"Supplier", reported.value("Supplier")}}));
    // The clients of the group Wholesale, and a chosen client.
    EXPECT_THAT(Grid(Run(12, QString(R"({"cur":1,"clients":[],"groups":[%1]})").arg(Wholesale))->AsJson(), "clientname",
                     "balance")
                    .keys(),
                ElementsAre("Huda"));
    EXPECT_THAT(Grid(Run(12, QString(R"({"cur":1,"clients":[%1],"groups":[]})").arg(Samir.Id))->AsJson(), "clientname",
                     "balance")
                    .keys(),
                ElementsAre("Samir"));

    // An account's stored balance, a tiny one shown as 0, and the colours.
    Db.Execute(Sql("update acc_account set acc_balance = 0.00000005 where Acc_Id = {}", Huda.Account));
    const auto accounts =
        Run(11, QString(R"({"ids":[%1,%2],"colors":["112233"]})").arg(Samir.Account).arg(Huda.Account));
    const QJsonArray rows = Object(accounts->AsJson())["DATA"].toArray();
    ASSERT_EQ(rows.size(), 2);
    for (const QJsonValue& row : rows) {
        const bool samir = row["id"].toInt() == Samir.Account;
        EXPECT_EQ(row["accbal"].toDouble(), samir ? 50 : 0);
        EXPECT_EQ(row["color"].toString(), samir ? "112233" : "5e4242");
    }
    Db.Execute(Sql("update acc_account set acc_balance = 121 where Acc_Id = {}", Huda.Account));
}

TEST_F(Dashboard, SalesStatisticsAreThoseOfTheSalesAnalysis)
{
    const QString period = R"("periodid":2,"groupbydate":2)";
    const auto by = [&](int funcId, const QString& more = {}) {
        return Chart(*Run(funcId, "{" + period + more + "}"));
    };
    const auto analysis = [&](const char* grouping, const char* field, const ControlValues& values = {}) {
        return Grid(RunReport(session, 509, ControlValues{{"ch_GroupBy", grouping}} + values), field, "netPrice");
    };
    EXPECT_EQ(by(21), (QMap<QString, double>{{"Ali", 150}, {"Omar", 121}}));
    EXPECT_EQ(by(21), analysis("11", "del_Name"));
    // Clients without a city are gathered under one caption.
    EXPECT_EQ(by(18), (QMap<QString, double>{{session.Text(5036_tag), 271}}));
    const QMap<QString, double> groups = by(20);
    EXPECT_EQ(groups.value("Wholesale"), 121);
    EXPECT_EQ(by(23), analysis("2", "Material_Class_Name"));
    // Chosen materials: their lines only, as the analysis counts them.
    EXPECT_EQ(by(21, QString(R"(,"mats":[%1])").arg(Rice.Id)),
              analysis("11", "del_Name", {{"F_MultiSelMat", QString::number(Rice.Id)}}));

    // Nothing was sold today.
    EXPECT_THAT(Chart(*Run(21, R"({"periodid":0,"groupbydate":2})")), IsEmpty());
    EXPECT_THAT(Chart(*Run(21, R"({"periodid":0,"groupbydate":2,"classes":[1]})")), IsEmpty());
    EXPECT_THAT(Chart(*Run(9, R"({"periodid":0,"count":5})")), IsEmpty());

    // Bills summed and lines summed give one net figure, the return taken off.
    const auto total = [](const QMap<QString, double>& values) {
        return std::accumulate(values.begin(), values.end(), 0.0);
    };
    EXPECT_DOUBLE_EQ(total(by(23)), 271);
    EXPECT_DOUBLE_EQ(total(by(21, QString(R"(,"classes":[%1,%2])").arg(Template::GeneralClass).arg(Grain))), 271);

    // Chosen salesmen and client groups.
    EXPECT_EQ(by(21, QString(R"(,"salesmen":[%1])").arg(Omar)), (QMap<QString, double>{{"Omar", 121}}));
    EXPECT_EQ(by(21, QString(R"(,"salesmen":[%1,%2])").arg(Omar).arg(Ali)), by(21));
    EXPECT_EQ(by(21, QString(R"(,"salesmen":[%1])").arg(Ali)), analysis("11", "del_Name", {{"Frame_Del", Ali}}));
    EXPECT_EQ(by(18, QString(R"(,"custgroups":[%1])").arg(Wholesale)),
              (QMap<QString, double>{{session.Text(5036_tag), 121}}));

    // By month: one row for March with a column for each salesman.
    auto monthly = Run(21, R"({"periodid":2,"groupbydate":1})");
    const QJsonObject columns = Object(monthly->AsJson());
    EXPECT_EQ(columns["Type"], "columns");
    EXPECT_THAT(columns["seriesfields"].toVariant().toStringList(), UnorderedElementsAre("Ali", "Omar"));
    ASSERT_EQ(columns["data"].toArray().size(), 1);
    EXPECT_EQ(columns["data"].toArray()[0].toObject()["Ali"].toDouble(), 150);

    // What the user may not see counts in neither.
    Db.Execute(Sql("update bill set per_level = 9 where Bill_ID = {}", FirstSale));
    LoginAs(company.AddUser({.Stores = {Main}}));
    EXPECT_EQ(by(21), analysis("11", "del_Name"));
    EXPECT_LT(by(21).value("Ali"), 150);
}

TEST_F(Dashboard, StockSectionsAreThoseOfTheirReports)
{
    const auto status = Run(25, R"({"statustype":2,"fromval":"","toval":"x","dayscount":"","mats":[],"classes":[]})");
    const ReportAnswer negative = RunReport(session, 11, {{"cb_status", 2}});
    EXPECT_EQ(Grid(status->AsJson(), "Mat_NAme", "St_Amount"), Grid(negative, "Mat_NAme", "St_Amount"));
    const QJsonObject grid =
        Object(Run(25, R"({"statustype":0,"fromval":0,"toval":0,"dayscount":0,"mats":[],"classes":[]})")->AsJson());
    QStringList fields;
    for (const QJsonValue& column : grid["columns"].toArray())
        fields << column["datafield"].toString();
    EXPECT_THAT(fields, IsSupersetOf({"Mat_min", "Mat_max", "matstat"}));

    // Milk that expires on 10 April, within the 30 days: the section has the report's rows without their sums, and
    // writes their days as the report does.
    const TestMaterial milk =
        company.AddMaterial({.Name = "Milk", .SellPrice = 5, .BuyPrice = 3, .Set = "Material_expired_Date = 'Y'"});
    SaveBill(15, company.NewPurchase(Supplier,
                                     {{.Material = milk, .Quantity = 6, .Price = 3, .Expiry = March(1).AddDays(40)}}));
    const QJsonArray expiry = Object(Run(26, R"({"classes":0,"store":0,"dayscount":30})")->AsJson())["DATA"].toArray();
    QJsonArray expiring;
    for (const QJsonValue& row :
         RunReport(session, 16,
                   {{"DFrom", QVariant::fromValue(session.Options->AccFileStartDate)}, {"DTo", Day(2024, 4, 19)}})
             .Rows())
        if (row["Bill_id"].toInt() != -1)
            expiring << row;
    ASSERT_EQ(expiry.size(), 1);
    ASSERT_EQ(expiring.size(), 1);
    for (const char* field : {"Mat_NAme", "St_Amount", "Expire_Date", "Expire_dayes"})
        EXPECT_EQ(expiry[0].toObject()[field].toVariant().toString(),
                  expiring[0].toObject()[field].toVariant().toString())
            << field;
    EXPECT_EQ(expiry[0].toObject()["Expire_Date"].toString(), "10/04/2024");

    // Over the limit: Huda owes 121.
    Db.Execute(Sql("update client set Client_MaxVal = 100 where Client_ID = {}", Huda.Id));
    EXPECT_THAT(
        Grid(Run(27, R"({"groups":0,"salesman":0,"periodid":0})")->AsJson(), "Client_Name", "Client_Balance").keys(),
        ElementsAre("Huda"));
    EXPECT_THAT(Object(Run(27, QString(R"({"groups":0,"salesman":%1})").arg(Ali))->AsJson())["DATA"].toArray(),
                IsEmpty());
}

TEST_F(Dashboard, NotesFallingDueKeepTheBranchAndTheAccount)
{
    const auto notes = [&](const QString& params) { return Grid(Run(29, params)->AsJson(), "pn_payee", "val").size(); };
    EXPECT_EQ(
        notes(R"({"duration":0,"accid":0,"ids":[]})"),
        Db.RunSelect(
            "select count(distinct pn_payee) from paper_note where round(pn_remainVal, 3) <> 0 and pn_stat = 0", 0));
    const auto accountRows = [&](int account) {
        return Object(Run(29, QString(R"({"duration":0,"accid":%1,"operationid":-1,"ids":[]})").arg(account))
                          ->AsJson())["DATA"]
            .toArray();
    };
    // A leaf account has its own notes.
    const QJsonArray samir = accountRows(Samir.Account);
    ASSERT_EQ(samir.size(), 1);
    EXPECT_EQ(samir[0].toObject()["pn_id"].toInt(), Cheque);
    EXPECT_EQ(samir[0].toObject()["val"].toDouble(), 15);
    EXPECT_EQ(samir[0].toObject()["pn_MaturityDate"], "15/03/2024");  // a text, in the company's date picture
    // Another branch sees none of this branch's notes.
    const int north = company.AddBranch({.Name = "North"});
    LoginAs(company.AddUser({.Branch = north}), north);
    EXPECT_THAT(accountRows(0), IsEmpty());
}

TEST_F(Dashboard, InstalmentsKeepTheAccountRights)
{
    const int plan = company.Insert("installment", Sql("Ins_type = 'R', Ins_AccId = {}", Samir.Account));
    company.Insert("installment_details", Sql("Ind_Ins_Id = {}, Ind_Value = 10, Ind_date = '2024-03-19'", plan));
    company.Insert("installment_details", Sql("Ind_Ins_Id = {}, Ind_Value = 10, Ind_date = '2024-03-21'", plan));
    const auto due = [&](int funcId) {
        auto section = TDC_section::Create_andload_Report_byid(session, Add(funcId));
        section->DoReport();
        return section->Tq.RecordCount();
    };
    EXPECT_EQ(due(1), 1);
    EXPECT_EQ(due(0), 0);
    LoginAs(company.AddUser({.Accounts = {Huda.Account}}));
    EXPECT_EQ(due(1), 0);
}

TEST_F(Dashboard, TilesListTheUsersTilesChosenFirst)
{
    const auto section = TDC_section::create_sec_by_func_id(session, 30);
    section->set_user_func_params(R"({"rtdtypeid":63,"ids":[]})");
    EXPECT_EQ(section->AsJson(), R"({"rtdids":[]})");
    section->set_user_func_params(R"({"rtdtypeid":63,"ids":[5,"9"]})");
    EXPECT_EQ(section->AsJson(), R"({"rtdids":[{"value":"5"},{"value":"9"}]})");
    EXPECT_THAT(section->get_params_as_JSstring().toStdString(), Not(HasSubstr("id_list[0]")));
    EXPECT_THAT(section->get_sec_name().toStdString(), EndsWith(" - RTD"));
}

TEST_F(Dashboard, RankingsAreNetOfReturns)
{
    const QString period = R"("periodid":2)";
    const auto chart = [&](int funcId, const QString& more) { return Chart(*Run(funcId, "{" + period + more + "}")); };
    const QMap<QString, double> byClient =
        Grid(RunReport(session, 509, {{"ch_GroupBy", "5"}}), "Client_Name", "netPrice");
    EXPECT_EQ(chart(9, R"(,"count":5)"), byClient);
    EXPECT_EQ(chart(9, R"(,"count":1)"), (QMap<QString, double>{{"Samir", 150}}));
    EXPECT_EQ(chart(10, R"(,"count":5)"), (QMap<QString, double>{{"Supplier", 690}}));
    EXPECT_THAT(chart(14, R"(,"count":1)").keys(), ElementsAre("Oil"));
    const QMap<QString, double> shares = chart(31, QString(R"(,"ids":[%1,%2])").arg(Samir.Id).arg(Huda.Id));
    EXPECT_EQ(shares, byClient);
}

// Each chart runs on the books with its lists empty or chosen, and gives JSON.
TEST_F(Dashboard, EveryChartRuns)
{
    const int father = Db.RunSelect(Sql("select Acc_FatherAcc from acc_account where Acc_Id = {}", Samir.Account), 0);
    const QString ids = QString(R"("ids":[%1],"inids":[%1],"outids":[%1],"ccs":[1])").arg(father);
    for (const int id : {4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 28, 31}) {
        for (const QString& lists : {QString(R"("ids":[],"inids":[],"outids":[],"ccs":[])"), ids}) {
            SCOPED_TRACE(id);
            auto section = Run(id, R"({"cur":1,"periodid":2,"count":3,"curid":1,)" + lists + "}");
            const QJsonParseError none{};
            QJsonParseError error;
            QJsonDocument::fromJson(section->AsJson().toUtf8(), &error);
            EXPECT_EQ(error.error, none.error);
            EXPECT_FALSE(section->get_params_as_JSstring().isEmpty());
        }
    }
}

// Books that began less than 400 days ago find last year in the database that LastYearFile names, whatever its name.
TEST_F(Dashboard, LastYearComesFromItsOwnFile)
{
    const Sql sales = R"(select MM_Acc_Id from acc_moneymoves where MM_Acc_Id not in (select Client_acc_id from client)
                         group by MM_Acc_Id order by sum(MM_Val) limit 1)";
    const int account = Db.RunSelect(sales, 0);
    const int father = Db.RunSelect(Sql("select Acc_FatherAcc from acc_account where Acc_Id = {}", account), 0);
    ASSERT_TRUE(session.Options->SaveOption("MutilSellAccs", QString::number(father)));
    const QString name = "last`year";
    Db.Execute(Sql("create database {}", Identifier(name)));
    for (const char* table : {"acc_moneymoves", "acc_bonds", "acc_account", "currency_bulletin", "a_options"}) {
        const Identifier copy(name, QString::fromLatin1(table));
        Db.Execute(Sql("create table {} like {}", copy, Identifier(QString::fromLatin1(table))));
        Db.Execute(Sql("insert into {} select * from {}", copy, Identifier(QString::fromLatin1(table))));
    }
    Db.Execute(Sql("update {} set mm_Date = date_sub(mm_Date, interval 1 year)", Identifier(name, "acc_moneymoves")));
    QStringList below;
    for (const int id : session.AccFunctions->Get_Accsons(father))
        below << QString::number(id);
    Db.Execute(Sql("update {} set OP_Value = {} where op_Var = 'MutilSellAccs'", Identifier(name, "a_options"),
                   below.join(u',')));
    ASSERT_TRUE(session.Options->SaveOption("LastYearFile", name));

    const QJsonObject chart = Object(Run(7, R"({"cur":1,"ids":[]})")->AsJson());
    const QStringList series = chart["seriesfields"].toVariant().toStringList();
    ASSERT_EQ(series, QStringList({session.Text(3072_tag), session.Text(4521_tag)}));
    const QJsonArray months = chart["data"].toArray();
    ASSERT_FALSE(months.isEmpty());
    const QJsonObject march = months.last().toObject();
    // The same postings a year earlier, through the other file: the same figure.
    EXPECT_GT(march[series[0]].toDouble(), 0);
    EXPECT_DOUBLE_EQ(march[series[1]].toDouble(), march[series[0]].toDouble());
    Db.Execute(Sql("drop database {}", Identifier(name)));
}

TEST_F(Dashboard, OrdersAndMaturitiesFallDue)
{
    const int type = company.Insert("or_type", "Ortype_Name = 'Order', Ortype_IO = -1");
    for (const char* end : {"2024-03-10", "2024-03-22", "2024-03-30"})
        company.Insert("cust_or", Sql("Order_Type = {}, Client_accid = {}, Order_EndDate = {}", type, Samir.AccountLink,
                                      QString::fromLatin1(end)));
    ASSERT_TRUE(session.Options->SaveOption("OrderAlertDays", "3"));
    LoginAsAdmin();  // the branch's order types, anew
    auto alert = TDC_section::create_sec_by_func_id(session, 2);
    alert->DoReport();
    EXPECT_EQ(alert->Tq.RecordCount(), 2);
    // The kind of orders is the user's option, written only when it changes.
    auto& orders = dynamic_cast<TDC_CompSnapShot_OrderAlert&>(*alert);
    orders.SetordertypeId(-2);
    EXPECT_EQ(session.Options->ReadUserOption(110, "0", session.user->UserID), "-2");
    alert->DoReport();
    EXPECT_EQ(alert->Tq.RecordCount(), 0);

    // Maturities up to ten days from now, as the payment-conditions report lists them.
    const auto maturities = Run(32, R"({"duration":10,"mattype":0})");
    const ReportAnswer report =
        RunReport(session, 524, {{"DTP_MatTo", QVariant::fromValue(Today().AddDays(10))}, {"Cb_PayType", 0}});
    EXPECT_EQ(Grid(maturities->AsJson(), "Client_Name", "remainval"), Grid(report, "Client_Name", "remainval"));
    EXPECT_FALSE(Object(maturities->AsJson())["DATA"].toArray().isEmpty());
    // BoxSale fell due on the 10th: not by the 9th.
    EXPECT_THAT(Object(Run(32, R"({"duration":-11,"mattype":0})")->AsJson())["DATA"].toArray(), IsEmpty());
}

// The older form takes its accounts from the user's option, and keeps his rights all the same.
TEST_F(Dashboard, TheOlderBalanceFormKeepsTheAccountRights)
{
    const int clerk = company.AddUser({.Accounts = {Huda.Account}});
    LoginAs(clerk);
    session.Options->WriteUserOption(114, QString("%1,%2").arg(Samir.Account).arg(Huda.Account), clerk);
    auto section = TDC_section::create_sec_by_func_id(session, 11);
    section->DoReport();
    QList<int> shown;
    for (const QJsonValue& row : Object(section->AsJson())["DATA"].toArray())
        shown << row["id"].toInt();
    EXPECT_THAT(shown, ElementsAre(Huda.Account));
}

// The charts of accounts and cost centres, against the trial balance of the same period: each account's movement,
// each centre's, each group's.
TEST_F(DashboardAccounts, AccountChartsAreThoseOfTheTrialBalance)
{
    using namespace Template;
    constexpr int NetSales = 50, Revenues = 70;  // the fathers of the sales and of the other revenues
    // An income that no bill makes, in a cost centre.
    SaveVoucher(18, JournalEntry, {{Cash, 25}, {.FMM_Acc_Id = OtherRevenues, .FMM_Val = -25, .FMM_CC = Hall}});
    const QString period = R"("cur":1,"periodid":2)";
    const DateRange dates = Sections::PeriodDates(session, 2);
    const ControlValues same{{"DFrom", QVariant::fromValue(dates.From)}, {"DTo", QVariant::fromValue(dates.To)}};
    const ReportAnswer trial = RunReport(session, 30, same);
    const auto balance = [&](int account) {
        for (const QJsonValue& row : trial.Rows()) {
            if (row["Acc_ID"].toVariant().toInt() == account)
                return row["MAllBal"].toVariant().toDouble() - row["DAllBal"].toVariant().toDouble();
        }
        return 0.0;
    };
    const auto name = [&](int account) {
        return Sections::NameOf(session, "acc_account", "Acc_Id", "Acc_Name", "Acc_ename", account);
    };
    // The accounts of a pie, with the sign of the pie, where it is above 0.
    const auto pie = [&](const QList<int>& accounts, int sign) {
        QMap<QString, double> values;
        for (const int account : accounts) {
            if (sign * balance(account) > 0)
                values[name(account)] = sign * balance(account);
        }
        return values;
    };

    const QMap<QString, double> income =
        Chart(*Run(4, QString(R"({%1,"ids":[%2,%3]})").arg(period).arg(NetSales).arg(Revenues)));
    EXPECT_EQ(income,
              pie(session.AccFunctions->Get_Accsons(NetSales) + session.AccFunctions->Get_Accsons(Revenues), -1));
    EXPECT_EQ(income.value(name(OtherRevenues)), 25);
    EXPECT_GT(income.value(name(Sales)), 0);

    // The expenses: those chosen, and every leaf that closes into the profit and loss.
    const QMap<QString, double> expenses = Chart(*Run(5, QString(R"({%1,"ids":[%2]})").arg(period).arg(Expenses)));
    EXPECT_EQ(expenses, pie(session.AccFunctions->Get_Accsons(Expenses) + QList<int>{OtherRevenues}, 1));
    EXPECT_EQ(expenses, (QMap<QString, double>{{name(Rent), 70}}));
    // Without chosen accounts the expense pie is empty; the income pie keeps what it showed.
    for (const int funcId : {4, 5}) {
        auto pie = Run(funcId, QString(R"({%1,"ids":[%2]})").arg(period).arg(funcId == 4 ? Revenues : Expenses));
        pie->set_user_func_params(QString(R"({%1,"ids":[]})").arg(period));
        pie->Do_new_Report();
        EXPECT_EQ(Chart(*pie).isEmpty(), funcId == 5) << funcId;
    }

    // Each centre below Stores, as the trial balance splits the accounts by centre.
    const ReportAnswer centres = RunReport(session, 30, same + ControlValues{{"ch_Options", "1,7"}});
    QMap<QString, double> byCentre;
    for (const QJsonValue& row : centres.Rows()) {
        if (!row["CC_Name"].toString().isEmpty())
            byCentre[row["CC_Name"].toString()] +=
                row["DAllBal"].toVariant().toDouble() - row["MAllBal"].toVariant().toDouble();
    }
    const QMap<QString, double> charted = Chart(*Run(15, QString(R"({%1,"ccs":[%2]})").arg(period).arg(Stores)));
    EXPECT_EQ(charted, (QMap<QString, double>{{"Shop", -70}, {"Hall", 25}}));
    EXPECT_EQ(charted, byCentre);

    // A bar for each group, of all that is below it.
    const QMap<QString, double> groups =
        Chart(*Run(16, QString(R"({%1,"ids":[%2,%3,%4]})").arg(period).arg(Expenses).arg(Revenues).arg(NetSales)));
    const auto below = [&](int group) {
        double sum = 0;
        for (const int account : session.AccFunctions->Get_Sons(group))
            sum -= balance(account);
        return sum;
    };
    EXPECT_EQ(groups, (QMap<QString, double>{{name(Expenses), below(Expenses)},
                                             {name(Revenues), below(Revenues)},
                                             {name(NetSales), below(NetSales)}}));
    EXPECT_EQ(groups.value(name(Expenses)), -70);
    EXPECT_EQ(groups.value(name(Revenues)), 25);
}

// The notes falling due are the open notes of the paper-note report that mature by then, with the same account, state
// and types.
TEST_F(Dashboard, NotesFallingDueAreThoseOfTheNoteReport)
{
    const int later = SaveCheque(19, Huda, 30, 25);
    const auto shown = [&](int days, int account, int state, const QList<int>& types) {
        QStringList ids;
        for (const int type : types)
            ids << QString::number(type);
        const QString params = QString(R"({"duration":%1,"accid":%2,"operationid":%3,"ids":[%4]})")
                                   .arg(days)
                                   .arg(account)
                                   .arg(state)
                                   .arg(ids.join(u','));
        return Grid(Run(29, params)->AsJson(), "pn_id", "val");
    };
    const auto reported = [&](int days, int account, int state, const QList<int>& types) {
        ControlValues values{{"DT_Tm", QVariant::fromValue(Today().AddDays(days))}, {"frm_acc", account}};
        if (state >= 0)
            values.append({"cb_pnstat", QString::number(state)});
        if (!types.isEmpty()) {
            QStringList ids;
            for (const int type : types)
                ids << QString::number(type);
            values.append({"Frm_bn", ids.join(u',')});
        }
        QMap<QString, double> open;
        for (const QJsonValue& row : RunReport(session, 488, values).Rows()) {
            const double remaining = row["pn_remainVal"].toVariant().toDouble();
            if (std::round(remaining * 1000) != 0)
                open[row["pn_id"].toVariant().toString()] += remaining;
        }
        return open;
    };
    const int type = Db.RunSelect(Sql("select pn_type from paper_note where pn_id = {}", Cheque), 0);
    struct Case
    {
        int days, account, state;
        QList<int> types;
        int count;  // of the notes shown
    };
    for (const Case& c : QList<Case>{{0, 0, -1, {}, 2},
                                     {10, 0, -1, {}, 3},
                                     {10, 0, 0, {}, -1},
                                     {10, Samir.Account, -1, {}, 1},
                                     {10, Template::Clients, -1, {}, 2},
                                     {10, 0, -1, {type}, -1},
                                     {10, 0, -1, {type + 100}, 0}}) {
        SCOPED_TRACE(testing::Message() << c.days << " days, account " << c.account << ", state " << c.state);
        const QMap<QString, double> dashboard = shown(c.days, c.account, c.state, c.types);
        EXPECT_EQ(dashboard, reported(c.days, c.account, c.state, c.types));
        if (c.count >= 0) {
            EXPECT_EQ(dashboard.size(), c.count);
        }
    }
    EXPECT_EQ(shown(10, 0, -1, {}).value(QString::number(later)), 30);
    // A user who may see Huda's account only.
    LoginAs(company.AddUser({.Accounts = {Huda.Account}}));
    EXPECT_EQ(shown(10, 0, -1, {}), reported(10, 0, -1, {}));
    EXPECT_THAT(shown(10, 0, -1, {}).keys(), ElementsAre(QString::number(later)));
}

}  // namespace

// The clerk of Main and the general class, with Samir's account. Samir owes him 40 from Main by the 12th; Huda's
// BoxSale, from Van, is not his, and of FirstSale he sees the oil: 100 of 120 less its share of the 20 off.
class DashboardOfAClerk : public Dashboard
{
protected:
    DashboardOfAClerk()
    {
        auto bill = company.NewSale(Samir, {{Oil, 4, 10}});
        bill->PaymentCondition->SetPaymentConditionVal({.pc_count = 1});
        bill->PaymentCondition->MaturityDate = March(12);
        SaveBill(11, std::move(bill));
        LoginAs(company.AddUser({.Accounts = {Samir.Account}, .Classes = {Template::GeneralClass}, .Stores = {Main}}));
    }
};

TEST_F(DashboardOfAClerk, EachSectionShowsWhatItsReportShowsHim)
{
    const auto analysis = [&](const ControlValues& values = {}) {
        return Grid(RunReport(session, 509, ControlValues{{"ch_GroupBy", "5"}} + values), "Client_Name", "netPrice");
    };
    const QMap<QString, double> sales = analysis();
    ASSERT_THAT(sales.keys(), ElementsAre("Samir"));
    EXPECT_NEAR(sales["Samir"], 100 * 100 / 120.0 + 40 - 20 + 40, 0.01);
    EXPECT_EQ(Chart(*Run(9, R"({"periodid":2,"count":5})")), sales);
    EXPECT_EQ(Chart(*Run(31, QString(R"({"periodid":2,"ids":[%1,%2]})").arg(Samir.Id).arg(Huda.Id))), sales);

    const QString purchases = IdList{Template::PurchaseBill, Template::PurchaseReturnBill}.ToText();
    const auto bought = [&] {
        QMap<QString, double> bought = analysis({{"Frm_Bills", purchases}});
        // A section names its clients: the row of those that he may not see is not among them.
        bought.remove("");
        for (double& value : bought)
            value = -value;
        EXPECT_EQ(Chart(*Run(10, R"({"periodid":2,"count":5})")), bought);
        return bought;
    };
    // The supplier's card is not his: what was bought from him into Main stands without his name.
    EXPECT_THAT(bought(), IsEmpty());
    EXPECT_EQ(analysis({{"Frm_Bills", purchases}}), (QMap<QString, double>{{"", -600}}));

    const auto maturities = Run(32, R"({"duration":10,"mattype":0})");
    const ReportAnswer due =
        RunReport(session, 524, {{"DTP_MatTo", QVariant::fromValue(Today().AddDays(10))}, {"Cb_PayType", 0}});
    EXPECT_EQ(Grid(due, "Client_Name", "remainval"), (QMap<QString, double>{{"Samir", 40}}));
    EXPECT_EQ(Grid(maturities->AsJson(), "Client_Name", "remainval"), Grid(due, "Client_Name", "remainval"));

    // With the supplier's account too, the oil bought: 100 at 5 and two boxes at 25 dollars.
    LoginAs(company.AddUser(
        {.Accounts = {Samir.Account, Supplier.Account}, .Classes = {Template::GeneralClass}, .Stores = {Main}}));
    EXPECT_EQ(bought(), (QMap<QString, double>{{"Supplier", 600}}));
}

// The ids of a section's parameters may be set by hand: it names only the cards that its user may see.
TEST_F(DashboardOfAClerk, ASectionNamesOnlyTheCardsHeMaySee)
{
    const int clients = Db.RunSelect(Sql("select Acc_FatherAcc from acc_account where Acc_Id = {}", Huda.Account), 0);
    const QString clientsName =
        Db.RunSelect(Sql("select Acc_Name from acc_account where Acc_Id = {}", clients), QString());
    struct Case
    {
        int FuncId;
        QString Params;
        QString Shown;
        QStringList Hidden;
    };
    const QList<Case> cases{
        {31, QString(R"({"periodid":2,"ids":[%1,%2]})").arg(Samir.Id).arg(Huda.Id), "Samir", {"Huda"}},
        {11, QString(R"({"ids":[%1,%2],"colors":[]})").arg(Samir.Account).arg(Huda.Account), "Samir", {"Huda"}},
        {12, QString(R"({"cur":1,"clients":[%1,%2],"groups":[]})").arg(Samir.Id).arg(Huda.Id), "Samir", {"Huda"}},
        // A client group is no card of the rights, and every user finds it among the groups: its name stays, and the
        // clients of it that he may not see are not listed.
        {12, QString(R"({"cur":1,"clients":[],"groups":[%1]})").arg(Wholesale), "Wholesale", {"Huda"}},
        {16,
         QString(R"({"periodid":2,"cur":1,"ids":[%1,%2]})").arg(clients).arg(Samir.Account),
         "Samir",
         {clientsName}},
        {21,
         QString(R"({"periodid":2,"groupbydate":2,"mats":[%1,%2],"classes":[%3]})").arg(Oil.Id).arg(Rice.Id).arg(Grain),
         "Oil",
         {"Rice", "Grain"}},
        {25,
         QString(R"({"statustype":0,"fromval":0,"toval":0,"dayscount":0,"store":%1,"mats":[%2],"classes":[]})")
             .arg(Van)
             .arg(Oil.Id),
         "Oil",
         {"Van"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.FuncId);
        const auto section = Run(test.FuncId, test.Params);
        const std::string script = section->get_params_as_JSstring().toStdString();
        EXPECT_THAT(script, HasSubstr(test.Shown.toStdString()));
        for (const QString& hidden : test.Hidden) {
            EXPECT_THAT(script, Not(HasSubstr(hidden.toStdString())));
            EXPECT_THAT(section->AsJson().toStdString(), Not(HasSubstr(hidden.toStdString())));
        }
    }
}
