// The benchmarks, reported as Google Benchmark's own flags ask (--benchmark_format, --benchmark_out),
// then the figure that discovery is judged by: the time of a pass over a list against the memchr walk
// of the same list, from the same run. With a console display the figure follows the table; with a
// display for machines it goes to standard error, so standard output stays that format alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr char Discovery[] = "Discovery/";
constexpr char Baseline[] = "MemchrWalk/";

// The case of a run of the family ("no_match" of "Discovery/no_match/manual_time"), or empty.
std::string CaseOf(const std::string &name, const std::string &family)
{
    if (name.compare(0, family.size(), family) != 0)
        return std::string();
    return name.substr(family.size(), name.find('/', family.size()) - family.size());
}

// Passes every report on to the display that the flags chose and keeps the times the ratio needs.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    explicit RatioReporter(benchmark::BenchmarkReporter *display) : display_(display) {}

    bool ReportContext(const Context &context) override { return display_->ReportContext(context); }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions, the median stands for the run.
            const bool counts = run.run_type == Run::RT_Iteration ? run.repetitions <= 1
                                                                  : run.aggregate_name == "median";
            if (run.error_occurred || !counts)
                continue;
            const std::string name = run.run_name.str();
            if (const std::string c = CaseOf(name, Discovery); !c.empty())
                discovery_[c] = run.GetAdjustedRealTime();
            if (const std::string c = CaseOf(name, Baseline); !c.empty())
                baseline_[c] = run.GetAdjustedRealTime();
        }
        display_->ReportRuns(runs);
    }

    void Finalize() override
    {
        display_->Finalize();
        std::FILE *to = dynamic_cast<benchmark::ConsoleReporter *>(display_) != nullptr ? stdout : stderr;
        std::fflush(stdout);
        for (const auto &[name, time] : discovery_) {
            const auto baseline = baseline_.find(name);
            if (baseline != baseline_.end() && baseline->second > 0)
                std::fprintf(to, "discovery against the memchr walk, %s: %.2f times\n", name.c_str(),
                             time / baseline->second);
        }
    }

private:
    benchmark::BenchmarkReporter *display_;
    std::map<std::string, double> discovery_;
    std::map<std::string, double> baseline_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::unique_ptr<benchmark::BenchmarkReporter> display(benchmark::CreateDefaultDisplayReporter());
    RatioReporter reporter(display.get());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
