#include "Firebird.h"

#include <ibase.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace db {

using namespace Firebird;

void ChooseLockDirectory()
{
    if (std::getenv("FIREBIRD_LOCK"))
        return;
    const QByteArray standard = "/tmp/firebird";
    if (::access(standard.constData(), F_OK) != 0 || ::access(standard.constData(), R_OK | W_OK | X_OK) == 0)
        return; // absent (the engine creates it for us) or ours to use
    QByteArray own;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && ::access(runtime, W_OK) == 0)
        own = QByteArray(runtime) + "/firebird";
    else
        own = "/tmp/firebird-" + QByteArray::number(uint(::getuid()));
    QDir().mkpath(QString::fromLocal8Bit(own));
    QFile::setPermissions(QString::fromLocal8Bit(own),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("FIREBIRD_LOCK", own.constData(), 0);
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
    throw EIBError(lines.join(QLatin1Char('\n')), sqlCode, gds);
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
