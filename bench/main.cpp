// The benchmarks, reported as usual, then the figure that discovery is judged by: the time of a
// pass over a list against the memchr walk of the same list, from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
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
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &[name, time] : discovery_) {
            const auto baseline = baseline_.find(name);
            if (baseline != baseline_.end() && baseline->second > 0)
                std::printf("discovery against the memchr walk, %s: %.2f times\n", name.c_str(),
                            time / baseline->second);
        }
    }

private:
    std::map<std::string, double> discovery_;
    std::map<std::string, double> baseline_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
