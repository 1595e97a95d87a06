#pragma once
// What gstat reports for a database on a server, read through the server's service manager (as
// `fbsvcmgr … action_db_stats sts_record_versions` does): the transaction markers of the header
// and the back versions one table holds.

#include "PrivateServer.h"

#include <QString>
#include <chrono>

struct DatabaseStatistics {
    long long oldestTransaction = -1, oldestActive = -1, oldestSnapshot = -1, nextTransaction = -1;
    long long backVersions = -1; // "total versions" of the table asked for
    QString report;              // the whole text, as gstat prints it

    long long activeGap() const { return nextTransaction - oldestActive; }
    long long snapshotGap() const { return nextTransaction - oldestSnapshot; }
};

// Throws rtl::Exception with the server's message when the service refuses.
DatabaseStatistics StatisticsOf(const TestServer& server, const QString& path, const QString& table);

// The statistics once the server's collector has done its work: it removes what no transaction
// needs any more a moment after a read has shown it where. Samples until the table holds at most
// `backVersions` back versions or `timeout` has passed, and returns the last sample.
DatabaseStatistics StatisticsAfterCollection(const TestServer& server, const QString& path,
                                             const QString& table, long long backVersions,
                                             std::chrono::milliseconds timeout);
