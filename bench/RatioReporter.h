#pragma once
// The usual table, then each claim's ratio to its anchor: a benchmark's Finalize calls ratio() for
// each claim after ConsoleReporter::Finalize(). From the medians when the run has repetitions.

#include <benchmark/benchmark.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median))
                continue;
            // A median replaces the single repetitions it summarises.
            Times& slot = times_[run.run_name.str()];
            if (median || !slot.median)
                slot = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), median};
        }
    }

protected:
    // Prints `what`, the real time of the first run named `ours…` over that of `anchor…`, and the
    // same of their CPU time.
    void ratio(const std::string& what, const std::string& ours, const std::string& anchor)
    {
        const Times a = find(ours), b = find(anchor);
        if (a.real > 0 && b.real > 0)
            GetOutputStream() << what << ": " << a.real / b.real << " (CPU time " << a.cpu / b.cpu << ")\n";
    }

    // A run's time per iteration, real and CPU; the median's when the run has repetitions.
    struct Times {
        double real = 0, cpu = 0;
        bool median = false;
    };
    // The times of the first run named `prefix…`; zeros when none ran.
    Times find(const std::string& prefix) const
    {
        for (const auto& [name, times] : times_)
            if (name.rfind(prefix, 0) == 0)
                return times;
        return {};
    }

private:
    std::map<std::string, Times> times_;
};
