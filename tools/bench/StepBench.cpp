// The steps that give the stored lines of a company what each booked, in the company's currency and in the bill's own,
// and the stored bills their own discount, on the company of a million lines.
#include "Bench.h"
#include "LargeCompany.h"

#include "migration/Migration.h"
#include "migration/Steps.h"

#include <QElapsedTimer>

namespace {

constexpr int SharesStep = 9;
constexpr int OwnSharesStep = 15;
constexpr int OwnDiscountsStep = 16;
constexpr double SecondsLimit = 120;

// Runs the company step `id` alone, as an update of the company runs it, and gives its time in seconds.
double TimeStep(Tconnection& db, int id)
{
    MigrationPlan plan = CompanyPlan();
    std::erase_if(plan.Steps, [id](const MigrationStep& step) { return step.Id != id; });
    db.Execute("drop table if exists bench_steps_done");
    QElapsedTimer timer;
    timer.start();
    Migration migration(db, {"bench_steps_done", plan.Steps});
    for (const Migration::Job& job : migration.StepJobs())
        job();
    const double seconds = double(timer.elapsed()) / 1000;
    db.Execute("drop table bench_steps_done");
    return seconds;
}

void MeasureSharesStep()
{
    Tu_session& session = BenchSession(OncePass() ? CompanySize::Small : CompanySize::Large);
    Tconnection& db = *session.Connection;
    // The company was made with the columns: the step adds them again, and fills them.
    for (const char* table : {"bill_detail", "pos_bill_detail"})
        db.Execute(Sql("alter table {} drop column bd_booknet, drop column bd_bookvat, drop column bd_bookcost",
                       Identifier(table)));
    const int lines = db.RunSelect("select count(*) from bill_detail", 0);
    const double seconds = TimeStep(db, SharesStep);
    PrintMeasure(QString("step-shares-%1-lines").arg(lines), seconds, SecondsLimit, "s");
}

const Benchmark SharesStepBench("step-shares", MeasureSharesStep);

void MeasureOwnSharesStep()
{
    Tu_session& session = BenchSession(OncePass() ? CompanySize::Small : CompanySize::Large);
    Tconnection& db = *session.Connection;
    for (const char* table : {"bill_detail", "pos_bill_detail"})
        db.Execute(Sql("alter table {} drop column bd_curnet, drop column bd_curvat", Identifier(table)));
    // The large company's bills are in its own currency: a quarter of them stand in another for the step to share
    // out, and go back after it.
    db.Execute("update bill set Cur_Equal = 0.2667 where Bill_ID % 4 = 0");
    const int lines = db.RunSelect("select count(*) from bill_detail", 0);
    const double seconds = TimeStep(db, OwnSharesStep);
    db.Execute("update bill set Cur_Equal = 1 where Bill_ID % 4 = 0");
    PrintMeasure(QString("step-own-shares-%1-lines").arg(lines), seconds, SecondsLimit, "s");
}

const Benchmark OwnSharesStepBench("step-own-shares", MeasureOwnSharesStep);

// The large company's bills have no discount of their own: the step reads every bill's postings and finds none to give.
void MeasureOwnDiscountsStep()
{
    Tu_session& session = BenchSession(OncePass() ? CompanySize::Small : CompanySize::Large);
    Tconnection& db = *session.Connection;
    const int lines = db.RunSelect("select count(*) from bill_detail", 0);
    const double seconds = TimeStep(db, OwnDiscountsStep);
    PrintMeasure(QString("step-own-discounts-%1-lines").arg(lines), seconds, SecondsLimit, "s");
}

const Benchmark OwnDiscountsStepBench("step-own-discounts", MeasureOwnDiscountsStep);

}  // namespace
