#include "support/Bills.h"
#include "support/ReportLedger.h"

using namespace testing;

namespace {

class StockCards : public ReportLedger
{
protected:
    ReportAnswer Valuation(const ControlValues& values = {}) { return RunReport(session, 10, values); }
};

TEST_F(StockCards, Probe)
{
    const ReportAnswer answer =
        RunReport(session, 14, {{"F_Material", Oil.Id}, {"Ch_showPastBal", true}, {"DTP_From", Day(2024, 3, 4)}});
    for (const QJsonValue& row : answer.Rows())
        qDebug().noquote() << QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact);
    qDebug() << answer.Document["totals"];
}

}  // namespace
