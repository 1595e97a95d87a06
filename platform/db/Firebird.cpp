#include "Firebird.h"

#include <ibase.h>

#include <QString>
#include <QStringList>
#include <cstdlib>
#include <mutex>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

using namespace Firebird;

void ChooseLockDirectory()
{
    if (std::getenv("FIREBIRD_LOCK"))
        return;
    struct stat st {};
    const bool standardUsable = ::stat("/tmp/firebird", &st) == 0 ? ::access("/tmp/firebird", W_OK | X_OK) == 0
                                                                  : ::access("/tmp", W_OK | X_OK) == 0;
    if (standardUsable)
        return; // ours, or absent (the engine creates it for us)
    const uid_t uid = ::getuid();
    const QByteArray own = "/tmp/firebird-" + QByteArray::number(uint(uid));
    if (::mkdir(own.constData(), 0700) != 0) {
        // Another user could have planted it: only our own real folder will do.
        if (errno != EEXIST || ::lstat(own.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
            throw rtl::Exception(QStringLiteral("%1 is not a folder of this user: set FIREBIRD_LOCK to one")
                                     .arg(QString::fromLocal8Bit(own)));
    }
    ::setenv("FIREBIRD_LOCK", own.constData(), 1);
}

IMaster* Master()
{
    static IMaster* master = [] {
        ChooseLockDirectory();
        return fb_get_master_interface();
    }();
    return master;
}

IUtil* Util() { return Master()->getUtilInterface(); }

IProvider* Provider()
{
    static IProvider* provider = Master()->getDispatcher();
    return provider;
}

Status::Status() : BaseStatusWrapper(Master()->getStatus()) {}

Status::~Status() { dispose(); }

namespace {

// Any of the codes by which the client or the server says that the attachment is gone.
bool connectionLost(const intptr_t* errors)
{
    for (const intptr_t* p = errors; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds) {
            switch (*p) {
            case isc_network_error:
            case isc_net_read_err:
            case isc_net_write_err:
            case isc_conn_lost:
            case isc_lost_db_connection:
            case isc_att_shutdown:
            case isc_shutdown:
            case isc_net_server_shutdown:
            case isc_bad_db_handle:
                return true;
            default:
                break;
            }
        }
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    return false;
}

} // namespace

void RaiseStatus(IStatus* status)
{
    char buffer[4096];
    Util()->formatStatus(buffer, sizeof buffer, status);
    QString text = QString::fromUtf8(buffer).trimmed();
    // Each status text on its own line, without the leading dash of continuation lines.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('-')))
            line.remove(0, 1);
    }
    const intptr_t* errors = status->getErrors();
    const int gds = (errors[0] == isc_arg_gds) ? int(errors[1]) : 0;
    const int sqlCode = isc_sqlcode(errors);
    throw EIBError(lines.join(QLatin1Char('\n')), sqlCode, gds, connectionLost(errors));
}

void Status::checkException(Status* status)
{
    if (status->dirty && (status->getState() & IStatus::STATE_ERRORS)) {
        // Copy out before the status is reused by a later call.
        IStatus* copy = status->status->clone();
        struct Disposer {
            IStatus* s;
            ~Disposer() { s->dispose(); }
        } guard{copy};
        status->clearException();
        RaiseStatus(copy);
    }
}

} // namespace db
