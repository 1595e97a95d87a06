#pragma once
// Access to Firebird's C++ OO API: the master interface, a status wrapper that raises our own
// errors, and a small owner for the API's reference-counted interfaces.

#include "rtl/Exception.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <utility>

namespace db {

// The server's error: its status texts, one per line.
class EIBError : public rtl::Exception {
public:
    EIBError(QString message, int sqlCode, int gdsCode, bool connectionLost = false)
        : Exception(std::move(message)), sqlCode_(sqlCode), gdsCode_(gdsCode), connectionLost_(connectionLost)
    {
    }
    int SQLCode() const { return sqlCode_; }
    int IBErrorCode() const { return gdsCode_; }
    // The connection is gone (the server stopped or restarted, the network was cut, the attachment
    // was shut down): nothing more can be done on it.
    bool ConnectionLost() const { return connectionLost_; }

private:
    int sqlCode_;
    int gdsCode_;
    bool connectionLost_;
};

// A status whose error check raises EIBError, so every API call reads as a plain call.
class Status : public Firebird::BaseStatusWrapper<Status> {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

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
            if constexpr (requires(T* t) { t->release(); })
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

} // namespace db
