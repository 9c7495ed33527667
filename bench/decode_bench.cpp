// DecodeRun on whole models of both makers and on a non-model, each beside a
// floor that only puts the same lines into the same kind of list. The floor is
// what any decoder must pay to hand its lines over; the ratio shows what the
// decoding itself adds.

#include "decode.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace tracklore;

namespace {

struct Model {
    const char *name;
    std::u16string_view text;
};
constexpr Model kModels[] = {
    {"Seagate", u"ST3500418AS"},
    {"WesternDigital", u"WD5000AAKS"},
    {"NotAModel", u"Seagate"},
};

void BM_DecodeRun(benchmark::State &state, std::u16string_view model)
{
    LineList lines;
    for (auto _ : state) {
        DecodeRun(model, lines);
        benchmark::DoNotOptimize(lines.lines.data());
    }
}

void BM_Floor(benchmark::State &state, std::u16string_view model)
{
    LineList decoded;
    DecodeRun(model, decoded);
    const std::vector<std::u16string> expected = decoded.lines;

    // Through the interface, as the decoders reach the list.
    LineList list;
    ResultLines &lines = list;
    benchmark::DoNotOptimize(&lines);
    for (auto _ : state) {
        lines.Clear();
        for (const auto &line : expected)
            lines.Append(std::u16string(line));
        benchmark::DoNotOptimize(list.lines.data());
    }
}

// Prints the usual table, then each model's time over its floor.
class RatioReporter final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // One figure a benchmark: the median where repetitions give one.
        for (const auto &run : runs) {
            if (run.run_type == Run::RT_Iteration && !nanoseconds_.contains(run.run_name.str()))
                nanoseconds_[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "median")
                nanoseconds_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }

    void PrintRatios() const
    {
        std::printf("\n%-16s %12s %12s %8s\n", "model", "DecodeRun", "floor", "ratio");
        for (const auto &model : kModels) {
            const auto run = nanoseconds_.find(std::string("DecodeRun/") + model.name);
            const auto floor = nanoseconds_.find(std::string("Floor/") + model.name);
            if (run == nanoseconds_.end() || floor == nanoseconds_.end())
                continue;
            std::printf("%-16s %9.1f ns %9.1f ns %7.2fx\n", model.name, run->second, floor->second,
                        floor->second > 0 ? run->second / floor->second : 0.0);
        }
    }

  private:
    std::map<std::string, double> nanoseconds_;
};

} // namespace

int main(int argc, char **argv)
{
    for (const auto &model : kModels) {
        benchmark::RegisterBenchmark((std::string("DecodeRun/") + model.name).c_str(), BM_DecodeRun,
                                     model.text);
        benchmark::RegisterBenchmark((std::string("Floor/") + model.name).c_str(), BM_Floor,
                                     model.text);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
}
