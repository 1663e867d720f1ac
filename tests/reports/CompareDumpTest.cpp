// Throwaway: writes every row of reports 14, 857 and 33 on the fixtures, for many forms, to $DUMP_FILE.
#include "catalogue/stock/prices/PriceTypes.h"
#include "session/DC_user_Unit.h"
#include "session/Permissions.h"
#include "support/ReportLedger.h"
#include "support/YearBooks.h"

#include <QFile>
#include <QJsonDocument>

using namespace testing;

namespace {

using Values = QList<std::pair<QString, QVariant>>;

QFile& Out()
{
    static QFile file;
    if (!file.isOpen()) {
        file.setFileName(QString::fromLocal8Bit(qgetenv("DUMP_FILE")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            ADD_FAILURE() << "no DUMP_FILE";
    }
    return file;
}

void RunOne(Tu_session& session, const QString& who, int id, const Values& values)
{
    TBC_Report report(session, id);
    report.get_param_search();
    QStringList missing, shown;
    for (const auto& [name, value] : values) {
        shown << name + "=" + value.toString();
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
    QFile& out = Out();
    out.write(QString("== %1 %2 %3 ok=%4 rows=%5 missing=%6\n")
                  .arg(who)
                  .arg(id)
                  .arg(shown.join(' '))
                  .arg(ok)
                  .arg(result["DATA"].toArray().size())
                  .arg(missing.join(','))
                  .toUtf8());
    out.write(QJsonDocument(result).toJson(QJsonDocument::Compact));
    out.write("\n");
    out.flush();
}

QVariant At(int year, int month, int day)
{
    return QVariant::fromValue(DateTime::FromDate(year, month, day));
}

void Cards(Tu_session& session, const QString& who, const QList<QVariant>& materials, int year, int month,
           const Values& extra = {})
{
    const QList<Values> variants{
        {{"CB_Ut", 1}},
        {{"CB_Ut", 2}},
        {{"CB_Ut", 3}},
        {{"Ch_showPastBal", true}, {"DTP_From", At(year, month, 5)}},
        {{"Ch_showPastBal", true}, {"DTP_From", At(year, month, 5)}, {"DTP_To", At(year, month + 3, 8)}},
        {{"Ch_showPastBal", false}, {"DTP_From", At(year, month, 5)}},
        {{"ch_ShowNonStorMoves", true}},
        {{"CH_StatisticsUT", true}},
        {{"Ch_MatCostPR", false}},
        {{"Cb_GiftMat", 1}},
        {{"Cb_GiftMat", 2}},
        {{"edt_frmVal", 3}, {"edt_toval", 9}},
        {{"ch_groupbysn", true}},
        {{"F_Storage", 2}},
        {{"Ch_showPastBal", true}, {"DTP_From", At(year, month, 3)}, {"CB_Ut", 2}, {"Ch_MatCostPR", false}},
    };
    for (const QVariant& material : materials) {
        for (Values values : variants) {
            values.prepend({"F_Material", material});
            values << extra;
            RunOne(session, who, 14, values);
        }
    }
}

void Ageing(Tu_session& session, const QString& who, int year, int month, int day)
{
    const QList<QString> groupings{"0", "0,2", "1", "2", "0,11", "0,9", "12", "0,1,2", "", "5", "0,5,6", "0,2,11"};
    for (const QString& grouping : groupings) {
        for (const Values& period : QList<Values>{
                 {{"Cb_PeriodType", 1}, {"Edt_PeriodLength", 2}, {"Edt_PeriodCount", 10}},
                 {{"Cb_PeriodType", 0}, {"Edt_PeriodLength", 1}, {"Edt_PeriodCount", 6}},
                 {{"Cb_PeriodType", 1}, {"Edt_PeriodLength", 30}, {"Edt_PeriodCount", 6}, {"Cb_Ut", 2}},
             }) {
            Values values{{"ch_GroupBy", grouping}, {"DTo", At(year, month, day)}};
            values << period;
            RunOne(session, who, 857, values);
        }
    }
    RunOne(session, who, 857, {{"ch_GroupBy", "0"}, {"Cb_PeriodType", 1}, {"Edt_PeriodLength", 0}});
    RunOne(session, who, 857, {{"ch_GroupBy", "0"}, {"DTo", At(year, month, 4)}, {"Edt_PeriodCount", 0}});
    RunOne(session, who, 857, {{"ch_GroupBy", "0,2"}, {"DTo", At(year, month, 9)}, {"F_Storage", 2}});
}

void Sheets(Tu_session& session, const QString& who)
{
    for (const int style : {0, 1, 2}) {
        for (const int kind : {13, 0, 1, 2, 3, 4, 5, 19}) {
            RunOne(session, who, 33,
                   {{"Cb_BalanceStyle", style},
                    {"ch_enabletreelevel", true},
                    {"Edit_Level", 3},
                    {"Frm_asset", Template::Assets},
                    {"frm_lastpermotAcc", Template::Stock},
                    {"Frm_PrType1", kind},
                    {"Frm_PrType2", kind},
                    {"frm_shortasset", Template::CurrentAssets},
                    {"frm_Liabilities", 30},
                    {"frm_shortLiabilities", 34}});
        }
    }
    for (const Values& more : QList<Values>{{{"ch_ignorNegMat", true}},
                                            {{"ch_firstperiodmat", true}, {"Frm_PrFirstPeriod", 13}},
                                            {{"Dt_To", At(2025, 6, 30)}},
                                            {{"Ch_lastper", true}, {"ed_lastperval", 123.5}},
                                            {{"Ch_lastper", false}}}) {
        Values values{{"Cb_BalanceStyle", 0}, {"ch_enabletreelevel", true},
                      {"Edit_Level", 3},      {"Frm_asset", Template::Assets},
                      {"Frm_PrType1", 13},    {"frm_lastpermotAcc", Template::Stock}};
        values << more;
        RunOne(session, who, 33, values);
    }
}

class LedgerDump : public ReportLedger
{
};

TEST_F(LedgerDump, Everything)
{
    if (qgetenv("DUMP_FILE").isEmpty())
        GTEST_SKIP();
    Cards(session, "ledger-admin", {Oil.Id, Rice.Id, QString("%1,%2").arg(Rice.Id).arg(Oil.Id)}, 2024, 3);
    Ageing(session, "ledger-admin", 2024, 3, 20);
    LoginAs(company.AddUser({.Denied = {Privilege::ShowCostPrices}, .Stores = {Van}}));
    Cards(session, "ledger-vanclerk", {Oil.Id, Rice.Id}, 2024, 3);
    Ageing(session, "ledger-vanclerk", 2024, 3, 20);
    LoginAs(company.AddUser({.Login = "Grain", .Level = 1, .Classes = {Grain}}));
    Cards(session, "ledger-grainclerk", {Oil.Id, Rice.Id}, 2024, 3);
    Ageing(session, "ledger-grainclerk", 2024, 3, 20);
}

template <class Books>
class BooksDump : public Books
{
};
using BothModes = Types<YearBooks, ContinuousYearBooks>;
TYPED_TEST_SUITE(BooksDump, BothModes);

TYPED_TEST(BooksDump, Everything)
{
    if (qgetenv("DUMP_FILE").isEmpty())
        GTEST_SKIP();
    const QString mode = this->Mode == YearBooks::Inventory::Continuous ? "continuous" : "periodic";
    Sheets(this->session, mode + "-admin");
    Cards(this->session, mode + "-admin", {this->Oil.Id, this->Bread.Id}, 2025, 2);
    Ageing(this->session, mode + "-admin", 2025, 12, 31);
    this->LoginAs(this->company.AddUser({.Denied = {Privilege::ShowCostPrices}, .Level = 1}));
    Sheets(this->session, mode + "-clerk");
    Cards(this->session, mode + "-clerk", {this->Oil.Id}, 2025, 2);
    Ageing(this->session, mode + "-clerk", 2025, 12, 31);
}

}  // namespace
