// The trial balance (30), the balances across branches (704) and the other reports of balances, on one set of books.
#include "support/ReportLedger.h"

using namespace testing;

namespace {

class AccountBalances : public AccountLedger
{
protected:
    ReportAnswer TrialBalance(const ControlValues& values = {}) { return RunReport(session, 30, values); }
    ReportAnswer AcrossBranches(const ControlValues& values = {}) { return RunReport(session, 704, values); }
};

TEST_F(AccountBalances, Smoke)
{
    const ReportAnswer trial = TrialBalance();
    for (const auto& row : trial.Rows())
        qDebug().noquote() << QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact);
    qDebug().noquote() << QJsonDocument(trial.Document["totals"].toArray()).toJson(QJsonDocument::Compact);
    const ReportAnswer branches = AcrossBranches();
    qDebug().noquote() << QJsonDocument(branches.Document).toJson(QJsonDocument::Compact);
}

}  // namespace

namespace {
TEST_F(AccountBalances, Smoke2)
{
    for (const auto& [id, values] : std::vector<std::pair<int, ControlValues>>{
             {712, {}}, {712, {{"Cb_PeriodType", 1}, {"Edt_PeriodLength", 5}, {"Edt_PeriodCount", 2}}}}) {
        const ReportAnswer answer = RunReport(session, id, values);
        for (const auto& row : answer.Rows())
            qDebug().noquote() << id << QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact);
    }
}
}  // namespace
