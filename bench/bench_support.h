// What the benchmark programs share: a main that runs every benchmark repeated and interleaved
// (so that a slower or busier stretch of the machine falls on all of them alike), the minimum
// beside Google Benchmark's own aggregates, and ratios of two benchmarks' medians and minima
// taken from that one run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

// The smallest of the repetitions: ->ComputeStatistics("min", benchsupport::minimum).
inline double minimum(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// A ratio to print at the end: numerator's time over denominator's, by run name.
struct Ratio {
    std::string label;
    std::string numerator;
    std::string denominator;
};

// The console report, then one line per ratio with the medians' and the minima's quotient, and
// one per benchmark that measures a ratio itself (counters named "ratio" and "cpu_ratio": pairs
// timed in turns) with that counter's median and minimum.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios)
        : ConsoleReporter(OO_Tabular), ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate)
                continue;
            times[run.run_name.str()][run.aggregate_name] = run.GetAdjustedRealTime();
            if (auto counter = run.counters.find("ratio"); counter != run.counters.end())
                measured[run.run_name.str()][run.aggregate_name] = counter->second.value;
            if (auto counter = run.counters.find("cpu_ratio"); counter != run.counters.end())
                measured[run.run_name.str() + " processor"][run.aggregate_name] =
                    counter->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& r : ratios) {
            auto top = times.find(r.numerator);
            auto bottom = times.find(r.denominator);
            if (top == times.end() || bottom == times.end())
                continue;
            auto quotient = [&](const char* which) {
                auto a = top->second.find(which);
                auto b = bottom->second.find(which);
                return a == top->second.end() || b == bottom->second.end() || b->second <= 0
                           ? 0.0
                           : a->second / b->second;
            };
            std::printf("ratio %-44s median %.2fx  min %.2fx\n", r.label.c_str(),
                        quotient("median"), quotient("min"));
        }
        for (const auto& entry : measured) {
            // Not a structured binding: clang (the fuzz build's compiler) cannot capture one.
            const std::map<std::string, double>& values = entry.second;
            auto value = [&](const char* which) {
                auto found = values.find(which);
                return found == values.end() ? 0.0 : found->second;
            };
            std::printf("paired %-43s median %.2fx  min %.2fx\n", entry.first.c_str(),
                        value("median"), value("min"));
        }
        std::fflush(stdout);
    }

private:
    std::vector<Ratio> ratios;
    std::map<std::string, std::map<std::string, double>> times;
    std::map<std::string, std::map<std::string, double>> measured;
};

// Runs the registered benchmarks with 10 interleaved repetitions unless the command line says
// otherwise, reporting aggregates only, then the ratios.
inline int runBenchmarks(int argc, char** argv, std::vector<Ratio> ratios) {
    std::vector<char*> arguments{argv[0]};
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.end(), {repetitions, interleaving, aggregates});
    arguments.insert(arguments.end(), argv + 1, argv + argc); // later flags win
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
