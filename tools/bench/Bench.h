// A benchmark measures our code against a reference in the same run, and prints "name ours reference ratio".
//
//     const Benchmark Rows("rows", [] { Compare("rows", ours, reference); });
#pragma once

#include "core/QorvanConnection.h"

#include <functional>

// Enters a benchmark under the name by which the command line chooses it.
struct Benchmark
{
    Benchmark(const char* name, std::function<void()> run);
};

// A pass with --once runs every measure a single time on the small company, to see that each still runs; its figures
// are not to be judged.
bool OncePass();

// Runs the two sides in turn, after one run each to warm up, and prints their median times; answers them, ours first.
// A pass with --once runs each side once, without the warm-up.
std::pair<double, double> Compare(const QString& name, const std::function<void()>& ours,
                                  const std::function<void()>& reference, int rounds = 7);
// Refuses two figures that part by more than that share of the reference (of 1 where the reference is smaller), so
// that a measure whose two sides no longer read the same rows is not timed.
void ExpectSame(Extended ours, Extended reference, Extended within = 0.01L);
// Runs each side once, expects the same figure of both, then compares their times.
void CompareFigures(const QString& name, const std::function<Extended()>& ours,
                    const std::function<Extended()>& reference);
// Prints two figures that were measured in another way, such as megabytes against their limit.
void PrintMeasure(const QString& name, double ours, double reference, const QString& unit);

// The most memory that this process has held since the last reset, in megabytes.
void ResetPeakMemory();
double PeakMemory();

// Where benchmarks keep what is slow to make, between runs. It is also their TARVO_HOME.
QString BenchFolder();
// Holds the port of the benchmarks' server, for the processes that a benchmark starts.
inline constexpr const char* BenchPortVariable = "TARVO_BENCH_PORT";
// Gives such a process a TARVO_HOME of its own, whose settings name the server that it was given.
inline constexpr const char* BenchHomeVariable = "TARVO_BENCH_HOME";
// The benchmarks' private server, whose data is kept between runs. The database is made when it is missing.
ConnectionSettings BenchServer(const QString& database = "bench");
// A table "wide" in that database, with that many rows of 12 mixed columns; answers the select that reads them.
Sql WideTable(Tconnection& connection, int rows);
