#pragma once
// Access to Firebird's C++ OO API: the master interface, a status wrapper that raises our own
// errors, a small owner for the API's reference-counted interfaces, and the statement's plumbing
// (preparing, the message of input values, closing a cursor).
//
// The data layer's own: its public headers name nothing of Firebird, and only its sources include
// this (and benchmarks and tests that measure or drive the engine itself, through quendra_db_engine).

#include "FieldText.h"
#include "Watchdog.h"
#include "db/Errors.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <optional>
#include <utility>
#include <vector>

namespace db {

// A status whose error check raises EIBError, so every API call reads as a plain call.
class Status : public Firebird::BaseStatusWrapper<Status> {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    // Around every call into the client: a wait for a server's answer is timed (Watchdog.h).
    static void clearException(Status* status)
    {
        WaitBegins();
        status->BaseStatusWrapper::clearException();
    }
    static void checkException(Status* status);
};

Firebird::IMaster* Master();
Firebird::IUtil* Util();
Firebird::IProvider* Provider();

// Raises EIBError from a status vector that holds an error.
[[noreturn]] void RaiseStatus(Firebird::IStatus* status);

// Where the embedded engine keeps its lock files, unless FIREBIRD_LOCK says. Firebird's default,
// /tmp/firebird, is used only when it is this user's own, or the system server's (firebird:firebird,
// 0770) and the user is in its group, and every lock file in it opens; else the user's own
// /tmp/firebird-<uid> (0700). A folder others can write to could hold files planted to stop us.
// Must run before the client library is first used; Master() calls it.
void ChooseLockDirectory();

// Owns one reference to an OO API interface and releases it.
template <class T> class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref&& o) noexcept
    {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~Ref() { reset(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T* release() { return std::exchange(p_, nullptr); }
    void reset(T* p = nullptr)
    {
        if (p_) {
            if constexpr (requires(T * t) { t->release(); })
                p_->release();
            else
                p_->dispose();
        }
        p_ = p;
    }

private:
    T* p_ = nullptr;
};

// Firebird's character set ids that matter here.
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;

// Appends the column's value in `msg` to `out` as bytes that compare equal exactly when the values
// are the same (a null, a varying text to its length).
void AppendColumnValue(QByteArray& out, const ColumnLayout& c, const uint8_t* msg);

// Prepares a statement in dialect 1 with its metadata.
Ref<Firebird::IStatement> PrepareStatement(Firebird::IAttachment* att, Firebird::ITransaction* tra,
                                           const QString& sql);

// Closes a cursor, giving the server its resources back now rather than at release.
void CloseCursor(Ref<Firebird::IResultSet>& cursor);

// The message of input values for a prepared statement: texts (nullopt for null), bound for the
// server to convert, then, where given, values of `row` in the server's own form (a row's key,
// which must match exactly and would not survive a trip through text).
class InputMessage {
public:
    explicit InputMessage(const std::vector<std::optional<QString>>& values,
                          const std::vector<ColumnLayout>& native = {}, const uint8_t* row = nullptr);
    Firebird::IMessageMetadata* Metadata() const { return meta_.get(); }
    void* Buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }

private:
    Ref<Firebird::IMessageMetadata> meta_;
    std::vector<unsigned char> buffer_;
};

} // namespace db
