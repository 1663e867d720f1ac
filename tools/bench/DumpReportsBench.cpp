// Throwaway: writes every row of reports 14, 857 and 33 over the large company, for many forms, to $DUMP_FILE.
#include "bench/Bench.h"
#include "bench/LargeCompany.h"
#include "reports/BC_Report.h"
#include "session/Company.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Values = QList<std::pair<QString, QVariant>>;

const DateTime FirstDay = DateTime::FromDate(BenchCompany::Year, 1, 1);
const DateTime LastDay = DateTime::FromDate(BenchCompany::Year, 12, 31);

QVariant D(int month, int day)
{
    return QVariant::fromValue(DateTime::FromDate(BenchCompany::Year, month, day));
}

void RunOne(Tu_session& session, QFile& out, const QString& who, int id, const Values& values)
{
    TBC_Report report(session, id);
    report.get_param_search();
    QStringList missing;
    for (const auto& [name, value] : values) {
        if (!report.json.GetControl(name))
            missing << name;
        else
            report.json.SetControlValue(name, value);
    }
    QJsonObject result;
    bool ok = false;
    try {
        ok = report.DoSearch(&result);
    } catch (const std::exception& error) {
        result["ERROR"] = QString::fromUtf8(error.what());
    }
    QStringList shown;
    for (const auto& [name, value] : values)
        shown << name + "=" + value.toString();
    QJsonObject kept;
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (it.key() != "TIME" && it.key() != "ELAPSED")
            kept[it.key()] = it.value();
    }
    const QByteArray text = QJsonDocument(kept).toJson(QJsonDocument::Compact);
    out.write(QString("== %1 %2 %3 ok=%4 rows=%5 missing=%6\n")
                  .arg(who)
                  .arg(id)
                  .arg(shown.join(' '))
                  .arg(ok)
                  .arg(result["DATA"].toArray().size())
                  .arg(missing.join(','))
                  .toUtf8());
    out.write(text);
    out.write("\n");
    out.flush();
}

int Busiest(Tu_session& session)
{
    return session.Connection
        ->Query("select Process_Material_ID from bill_detail group by Process_Material_ID order by count(*) desc, 1 "
                "limit 1")
        .RowAt(0)[0]
        .AsInteger();
}

void Dump(Tu_session& session, QFile& out, const QString& who)
{
    const int busy = Busiest(session);
    const QList<int> materials{busy, 1, 7, 1999, 19999};
    for (const int material : materials) {
        for (const int unit : {1, 2, 3}) {
            RunOne(session, out, who, 14, {{"F_Material", material}, {"CB_Ut", unit}, {"DTP_From", D(1, 1)}});
        }
        const QList<Values> variants{
            {{"Ch_showPastBal", true}, {"DTP_From", D(6, 1)}, {"DTP_To", D(10, 31)}},
            {{"Ch_showPastBal", false}, {"DTP_From", D(6, 1)}, {"DTP_To", D(10, 31)}},
            {{"ch_ShowNonStorMoves", true}, {"DTP_From", D(1, 1)}},
            {{"CH_StatisticsUT", true}, {"DTP_From", D(1, 1)}},
            {{"Ch_MatCostPR", false}, {"DTP_From", D(1, 1)}},
            {{"Cb_GiftMat", 1}, {"DTP_From", D(1, 1)}},
            {{"Cb_GiftMat", 2}, {"DTP_From", D(1, 1)}},
            {{"edt_frmVal", 1}, {"edt_toval", 1e9}, {"DTP_From", D(1, 1)}},
            {{"ch_groupbysn", true}, {"DTP_From", D(1, 1)}},
            {{"Ch_showPastBal", true}, {"DTP_From", D(3, 1)}, {"CB_Ut", 2}, {"Ch_MatCostPR", false}},
        };
        for (Values values : variants) {
            values.prepend({"F_Material", material});
            RunOne(session, out, who, 14, values);
        }
    }
    // Several materials at once, in the chosen order.
    RunOne(session, out, who, 14, {{"F_Material", QString("%1,3,2").arg(busy)}, {"DTP_From", D(1, 1)}});
    RunOne(session, out, who, 14, {{"F_Class", 3}, {"DTP_From", D(12, 20)}});

    const QList<QString> groupings{"0", "0,2", "1", "2", "0,11", "0,9", "12", "0,1,2", "", "5", "0,5,6"};
    for (const QString& grouping : groupings) {
        RunOne(session, out, who, 857,
               {{"ch_GroupBy", grouping},
                {"Cb_Ut", 1},
                {"DTo", D(12, 31)},
                {"Cb_PeriodType", 1},
                {"Edt_PeriodLength", 30},
                {"Edt_PeriodCount", 6}});
    }
    const QList<Values> ageing{
        {{"ch_GroupBy", "0"}, {"Cb_Ut", 2}, {"DTo", D(9, 15)}, {"Cb_PeriodType", 0}, {"Edt_PeriodLength", 1}},
        {{"ch_GroupBy", "0"},
         {"Cb_Ut", 3},
         {"DTo", D(12, 31)},
         {"Cb_PeriodType", 0},
         {"Edt_PeriodLength", 2},
         {"Edt_PeriodCount", 3}},
        {{"ch_GroupBy", "0"}, {"DTo", D(3, 1)}, {"Cb_PeriodType", 1}, {"Edt_PeriodLength", 7}, {"Edt_PeriodCount", 12}},
        {{"ch_GroupBy", "0"}, {"Cb_PeriodType", 1}, {"Edt_PeriodLength", 0}, {"Edt_PeriodCount", 0}},
        {{"ch_GroupBy", "0,2"},
         {"F_Material", busy},
         {"DTo", D(12, 31)},
         {"Cb_PeriodType", 1},
         {"Edt_PeriodLength", 10}},
        {{"ch_GroupBy", "1"}, {"F_Class", 3}, {"DTo", D(11, 30)}},
    };
    for (const Values& values : ageing)
        RunOne(session, out, who, 857, values);

    constexpr int AssetsAccount = 10, StockAccount = 18;
    for (const int style : {0, 1, 2}) {
        for (const int kind : {13, 0, 1, 2, 3, 4, 5, 19}) {
            Values values{{"DT_Frm", QVariant::fromValue(FirstDay)},
                          {"Dt_To", QVariant::fromValue(LastDay)},
                          {"Cb_BalanceStyle", style},
                          {"ch_enabletreelevel", true},
                          {"Edit_Level", 3},
                          {"Frm_asset", AssetsAccount},
                          {"frm_lastpermotAcc", StockAccount},
                          {"Frm_PrType1", kind},
                          {"Frm_PrType2", kind},
                          {"frm_shortasset", 12},
                          {"frm_Liabilities", 30},
                          {"frm_shortLiabilities", 34}};
            if (style != 2 && kind != 13 && kind != 0)
                continue;
            RunOne(session, out, who, 33, values);
        }
    }
    for (const Values& more : QList<Values>{{{"ch_ignorNegMat", true}},
                                            {{"ch_firstperiodmat", true}, {"Frm_PrFirstPeriod", 13}},
                                            {{"Dt_To", D(6, 30)}},
                                            {{"Ch_lastper", true}, {"ed_lastperval", 12345.5}},
                                            {{"Ch_lastper", false}}}) {
        Values values{{"DT_Frm", QVariant::fromValue(FirstDay)},
                      {"Dt_To", QVariant::fromValue(LastDay)},
                      {"Cb_BalanceStyle", 0},
                      {"ch_enabletreelevel", true},
                      {"Edit_Level", 3},
                      {"Frm_asset", AssetsAccount},
                      {"frm_lastpermotAcc", StockAccount},
                      {"Frm_PrType1", 13}};
        for (const auto& pair : more) {
            values.removeIf([&](const auto& value) { return value.first == pair.first; });
            values << pair;
        }
        RunOne(session, out, who, 33, values);
    }
}

// A clerk of level 2 who may see half the classes and no cost.
Tu_session& Clerk()
{
    Tu_session& admin = BenchSession(CompanySize::Large);
    Tconnection& db = *admin.Connection;
    db.Execute("delete from user_permissions where User_Name = 'benchclerk'");
    db.Execute(R"(create temporary table clerk_row select * from user_permissions where User_Name = 'admin')");
    db.Execute(
        R"(update clerk_row set User_Permissions_ID = (select max(User_Permissions_ID) + 1 from user_permissions),
                  Name = 'benchclerk', User_Name = 'benchclerk', Password = upper(md5('clerkpass')),
                  Permision = concat(left(Permision, 447), '0', substring(Permision, 449)), per_level = 2,
                  Perm_ClassCard = '1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20')");
    db.Execute("insert into user_permissions select * from clerk_row");
    db.Execute("drop temporary table clerk_row");
    auto* session = new Tu_session;
    const ConnectionSettings server = BenchServer();
    session->CheckAccountServer(server.Server);
    session->ConnectToAccountM();
    TBC_company company(*session->MConnection, *session);
    company.SetcompanyInfoByCompName("Large company");
    session->ConnectToCompany(company.Comp_Id);
    if (!session->authenticate("benchclerk", "clerkpass"))
        throw Exception("The clerk's login failed");
    return *session;
}

const Benchmark DumpBench("dump-reports", [] {
    const QByteArray path = qgetenv("DUMP_FILE");
    if (path.isEmpty())
        return;
    QFile out(QString::fromLocal8Bit(path));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception("Cannot write the dump");
    Dump(BenchSession(CompanySize::Large), out, "admin");
    Dump(Clerk(), out, "clerk");
});

}  // namespace
