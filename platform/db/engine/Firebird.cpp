#include "Firebird.h"

#include <ibase.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <initializer_list>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace db {

using namespace Firebird;

namespace {

constexpr const char* kStandardLockFolder = "/tmp/firebird";

bool inGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(std::max(n, 0)));
    return n > 0 && ::getgroups(n, groups.data()) == n && std::ranges::find(groups, gid) != groups.end();
}

// Our own folder, which no one else can put a file into; group rights only for our own group.
bool ownFolder(const struct stat& st, uid_t uid)
{
    const mode_t mode = st.st_mode & 07777;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && !(mode & S_IWOTH) &&
           (!(mode & S_IWGRP) || st.st_gid == ::getegid());
}

// The system server's folder as Debian makes it: firebird:firebird, mode 0770, shared by the
// server's group. Root may use it as the server's own tools do.
bool serverFolderForUs(const struct stat& st, uid_t uid)
{
    const passwd* server = ::getpwnam("firebird");
    const group* serverGroup = ::getgrnam("firebird");
    return S_ISDIR(st.st_mode) && server && serverGroup && st.st_uid == server->pw_uid &&
           st.st_gid == serverGroup->gr_gid && (st.st_mode & 07777) == 0770 &&
           (uid == 0 || inGroup(st.st_gid));
}

// The first entry of the folder that the engine could not open as a lock file of ours, with the
// reason; empty when every one opens. Links and other odd entries count as unopenable: the engine
// would follow or trip over them.
QString unopenableLockFile(const char* folder)
{
    DIR* dir = ::opendir(folder);
    if (!dir)
        return QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(folder),
                                            QString::fromLocal8Bit(std::strerror(errno)));
    QString failure;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // The marker Firebird leaves when it makes the folder; the engine never opens it again.
        if (name == "." || name == ".." || name == "fb_rename_guard")
            continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const int error = fd < 0 ? errno : EINVAL;
        if (fd >= 0)
            ::close(fd);
        if (!regular) {
            failure = QStringLiteral("%1/%2: %3")
                          .arg(QString::fromLocal8Bit(folder), QString::fromLocal8Bit(name),
                               QString::fromLocal8Bit(std::strerror(error)));
            break;
        }
    }
    ::closedir(dir);
    return failure;
}

} // namespace

void ChooseLockDirectory()
{
    if (std::getenv("FIREBIRD_LOCK"))
        return;
    const uid_t uid = ::geteuid();
    struct stat st {};
    QString failure;
    if (::lstat(kStandardLockFolder, &st) == 0 && (ownFolder(st, uid) || serverFolderForUs(st, uid))) {
        failure = unopenableLockFile(kStandardLockFolder);
        if (failure.isEmpty())
            return;
    }
    // Absent, or anyone else's: a folder of our own, never one someone else could have made.
    const QByteArray own = QByteArray(kStandardLockFolder) + '-' + QByteArray::number(uint(uid));
    if (::mkdir(own.constData(), 0700) != 0 &&
        (errno != EEXIST || ::lstat(own.constData(), &st) != 0 || !ownFolder(st, uid)))
        throw rtl::Exception(QStringLiteral("%1 is not a folder of this user: set FIREBIRD_LOCK to one")
                                 .arg(QString::fromLocal8Bit(own)));
    if (!failure.isEmpty())
        std::fprintf(stderr, "Cannot use the lock files in %s (%s): using %s instead\n", kStandardLockFolder,
                     failure.toLocal8Bit().constData(), own.constData());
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

// Whether the status vector holds any of `codes`.
bool holdsAny(const intptr_t* errors, std::initializer_list<intptr_t> codes)
{
    for (const intptr_t* p = errors; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds && std::ranges::find(codes, *p) != codes.end())
            return true;
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    return false;
}

// What the codes of a status vector say: the attachment is gone (whatever else they say), or else
// the first failure the program tells apart; the table of a duplicate key.
EIBError::Kind errorKind(const intptr_t* errors, QString& table)
{
    using Kind = EIBError::Kind;
    Kind found = Kind::Other;
    for (const intptr_t* p = errors; *p != isc_arg_end;) {
        const intptr_t arg = *p++;
        if (arg == isc_arg_gds) {
            Kind here = Kind::Other;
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
                table.clear();
                return Kind::ConnectionLost;
            case isc_unique_key_violation:
                // Its arguments: the constraint's name, then the table's.
                if (found == Kind::Other && p[1] == isc_arg_string && p[3] == isc_arg_string)
                    table = QString::fromUtf8(reinterpret_cast<const char*>(p[4]));
                here = Kind::DuplicateKey;
                break;
            case isc_no_dup:
                here = Kind::DuplicateKey;
                break;
            case isc_lock_conflict:
            case isc_lock_timeout:
            case isc_deadlock:
            case isc_update_conflict:
                here = Kind::RowLocked;
                break;
            case isc_obj_in_use:
                here = Kind::InUse;
                break;
            case isc_no_priv:
                here = Kind::NoPermission;
                break;
            case isc_cancelled:
                here = Kind::Cancelled;
                break;
            default:
                break;
            }
            // A schema change refused for a lock another connection holds on a table names the
            // table in use after the lock conflict: that is the more telling.
            if (found == Kind::Other || (found == Kind::RowLocked && here == Kind::InUse))
                found = here;
        }
        p += arg == isc_arg_cstring ? 2 : 1;
    }
    return found;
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
    QString table;
    const EIBError::Kind kind = errorKind(errors, table);
    // A wait the watchdog cut fails with a network error, or, while attaching, with a refused
    // connection: the clerk is told why instead.
    if (kind == EIBError::Kind::ConnectionLost || holdsAny(errors, {isc_connect_reject})) {
        if (const CutWait cut = TakeWaitCut())
            throw EIBError(CutMessage(cut), EIBError::Kind::ServerSilent);
    }
    throw EIBError(lines.join(QLatin1Char('\n')), kind, table);
}

void Status::checkException(Status* status)
{
    WaitEnds();
    if (status->dirty && (status->getState() & IStatus::STATE_ERRORS)) {
        // Copy out before the status is reused by a later call.
        IStatus* copy = status->status->clone();
        struct Disposer {
            IStatus* s;
            ~Disposer() { s->dispose(); }
        } guard{copy};
        status->BaseStatusWrapper::clearException();
        RaiseStatus(copy);
    }
}

namespace {
constexpr qsizetype kMaxBoundBytes = 65535;
}

InputMessage::InputMessage(const std::vector<std::optional<QString>>& values,
                           const std::vector<ColumnLayout>& native, const uint8_t* row)
{
    const unsigned texts = unsigned(values.size());
    const unsigned n = texts + unsigned(native.size());
    if (n == 0)
        return;
    Status st;
    std::vector<QByteArray> bytes;
    bytes.reserve(values.size());
    for (const auto& v : values) {
        bytes.push_back(v ? v->toUtf8() : QByteArray());
        // A text travels as a VARCHAR whose length field holds two bytes: a longer one would arrive
        // cut, and a part of a value must never be stored.
        if (bytes.back().size() > kMaxBoundBytes)
            throw EDatabaseError(QStringLiteral("Value too long: %1 bytes, at most %2 bytes can be sent")
                                     .arg(bytes.back().size())
                                     .arg(kMaxBoundBytes));
    }
    Ref<IMetadataBuilder> builder(Master()->getMetadataBuilder(&st, n));
    for (unsigned i = 0; i < values.size(); ++i) {
        builder->setType(&st, i, SQL_VARYING + 1); // nullable
        builder->setLength(&st, i, unsigned(std::max<qsizetype>(bytes[i].size(), 1)));
        builder->setCharSet(&st, i, kCharsetUtf8);
    }
    for (unsigned i = 0; i < native.size(); ++i) {
        const ColumnLayout& c = native[i];
        builder->setType(&st, texts + i, c.type + 1);
        builder->setSubType(&st, texts + i, c.subType);
        builder->setLength(&st, texts + i, c.length);
        builder->setScale(&st, texts + i, c.scale);
        builder->setCharSet(&st, texts + i, c.charSet);
    }
    meta_.reset(builder->getMetadata(&st));
    buffer_.assign(meta_->getMessageLength(&st), 0);
    for (unsigned i = 0; i < values.size(); ++i) {
        unsigned char* field = buffer_.data() + meta_->getOffset(&st, i);
        const int16_t null = values[i] ? 0 : -1;
        std::memcpy(buffer_.data() + meta_->getNullOffset(&st, i), &null, 2);
        const uint16_t len = uint16_t(bytes[i].size());
        std::memcpy(field, &len, 2);
        std::memcpy(field + 2, bytes[i].constData(), len);
    }
    for (unsigned i = 0; i < native.size(); ++i) {
        const ColumnLayout& c = native[i];
        // A VARCHAR's room is its length field and then `length` bytes.
        const unsigned room = c.length + (c.type == SQL_VARYING ? 2 : 0);
        std::memcpy(buffer_.data() + meta_->getNullOffset(&st, texts + i), row + c.nullOffset, 2);
        std::memcpy(buffer_.data() + meta_->getOffset(&st, texts + i), row + c.offset, room);
    }
}

void AppendColumnValue(QByteArray& out, const ColumnLayout& c, const uint8_t* msg)
{
    if (ColumnIsNull(c, msg)) {
        out.append('\0');
        return;
    }
    out.append('\1');
    // A varying text counts to its length; the rest of its room holds nothing.
    uint16_t length = uint16_t(c.length);
    if (c.type == SQL_VARYING) {
        std::memcpy(&length, msg + c.offset, 2);
        length += 2;
    }
    out.append(reinterpret_cast<const char*>(msg + c.offset), length);
}

Ref<IStatement> PrepareStatement(IAttachment* att, ITransaction* tra, const QString& sql)
{
    Status st;
    const QByteArray text = sql.toUtf8();
    return Ref<IStatement>(att->prepare(&st, tra, unsigned(text.size()), text.constData(), SQL_DIALECT_V5,
                                        IStatement::PREPARE_PREFETCH_METADATA));
}

void CloseCursor(Ref<IResultSet>& cursor)
{
    if (!cursor)
        return;
    Ref<IResultSet> closing = std::move(cursor);
    Status st;
    closing->close(&st);
    closing.release(); // close released it
}

} // namespace db
