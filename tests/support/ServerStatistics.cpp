/*
 * Asks a server's service manager for the statistics of one table and picks the figures out of the
 * text it returns. One function takes a single sample: it attaches, starts the action, reads the
 * report line by line, detaches and parses. The other repeats that until the back versions have
 * dropped far enough or time is up.
 */
#include "ServerStatistics.h"

#include "db/engine/Firebird.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <ibase.h>

using namespace Firebird;

namespace {

// Takes the first number that follows the label after white space: "Oldest active" followed by
// tabs and 42 gives 42. A label that is not found gives -1.
long long figure(const QString& report, const QString& label)
{
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s+(\\d+)"));
    const QRegularExpressionMatch m = re.match(report);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

} // namespace

DatabaseStatistics StatisticsOf(const TestServer& server, const QString& path, const QString& table)
{
    db::Status st;
    db::Ref<IXpbBuilder> attach(db::Util()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0));
    attach->insertString(&st, isc_spb_user_name, "SYSDBA");
    attach->insertString(&st, isc_spb_password, server.password.toUtf8().constData());
    const QByteArray manager = server.name(QStringLiteral("service_mgr")).toUtf8();
    db::Ref<IService> service(db::Provider()->attachServiceManager(
        &st, manager.constData(), attach->getBufferLength(&st), attach->getBuffer(&st)));
    db::Ref<IXpbBuilder> start(db::Util()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0));
    start->insertTag(&st, isc_action_svc_db_stats);
    // The path goes in without host and port, since the service opens the database on the server
    // itself.
    start->insertString(&st, isc_spb_dbname, path.toUtf8().constData());
    start->insertInt(&st, isc_spb_options, isc_spb_sts_data_pages | isc_spb_sts_record_versions);
    start->insertString(&st, isc_spb_sts_table, table.toUtf8().constData());
    service->start(&st, start->getBufferLength(&st), start->getBuffer(&st));

    DatabaseStatistics stats;
    const unsigned char ask[] = {isc_info_svc_line};
    for (;;) {
        unsigned char buffer[8192];
        service->query(&st, 0, nullptr, sizeof ask, ask, sizeof buffer, buffer);
        if (buffer[0] != isc_info_svc_line)
            break;
        // An answer holds the tag in byte 0, the length in bytes 1 and 2, low byte first, and the
        // text from byte 3. Length bytes 5 and 0 mean five characters, and a length of zero ends
        // the report.
        const unsigned length = unsigned(isc_portable_integer(buffer + 1, 2));
        if (length == 0)
            break;
        stats.report += QString::fromUtf8(reinterpret_cast<const char*>(buffer + 3), int(length)) + '\n';
    }
    service->detach(&st);
    service.release();
    stats.oldestTransaction = figure(stats.report, QStringLiteral("Oldest transaction"));
    stats.oldestActive = figure(stats.report, QStringLiteral("Oldest active"));
    stats.oldestSnapshot = figure(stats.report, QStringLiteral("Oldest snapshot"));
    stats.nextTransaction = figure(stats.report, QStringLiteral("Next transaction"));
    stats.backVersions = figure(stats.report, QStringLiteral("total versions:"));
    return stats;
}

DatabaseStatistics StatisticsAfterCollection(const TestServer& server, const QString& path,
                                             const QString& table, long long backVersions,
                                             std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        const DatabaseStatistics stats = StatisticsOf(server, path, table);
        // With a limit of 0, samples of 5, 2 and 0 return the third. The test follows the sample,
        // so even a timeout of zero yields one. A figure missing from the report is -1, which also
        // meets a limit of 0.
        if (stats.backVersions <= backVersions || deadline.hasExpired())
            return stats;
        QThread::msleep(200);
    }
}
