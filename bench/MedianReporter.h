#pragma once
// The console's table, and each benchmark's time per iteration kept for a summary after it: the
// median's when the run has repetitions (--benchmark_repetitions=5), else the single run's.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <string>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0, cpu = 0;
        bool median = false;
    };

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
    // The times of the first benchmark whose name starts with `prefix`; zeros when none ran.
    Times Find(const std::string& prefix) const
    {
        for (const auto& [name, times] : times_)
            if (name.rfind(prefix, 0) == 0)
                return times;
        return {};
    }

private:
    std::map<std::string, Times> times_;
};
