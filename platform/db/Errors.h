#pragma once
// The data layer's errors: its own (an empty statement, a field that is not there, an operation
// on a closed data set) and the server's.

#include "rtl/Exception.h"

namespace db {

class EDatabaseError : public rtl::Exception {
    using Exception::Exception;
};

// The server's error: its status texts, one per line.
class EIBError : public rtl::Exception {
public:
    // What went wrong, where the program tells failures apart.
    enum class Kind {
        Other,
        // The connection is gone (the server stopped or restarted, the network was cut, the
        // attachment was shut down): nothing more can be done on it.
        ConnectionLost,
        // The connection was cut because its server did not answer in time: it is lost, and
        // connecting again at once would only wait as long again.
        ServerSilent,
        // Another transaction holds a change of the same row: the wait for it timed out, or it was
        // committed meanwhile.
        RowLocked,
        InUse,        // another connection uses the object (a table a schema change is about)
        DuplicateKey, // a value of a primary or unique key is taken (Table() names the table)
        NoPermission, // the user lacks the right
        Cancelled,    // the operation was cancelled while the server worked on it
    };
    explicit EIBError(QString message, Kind kind = Kind::Other, QString table = {})
        : Exception(std::move(message)), kind_(kind), table_(std::move(table))
    {
    }
    Kind Refusal() const { return kind_; }
    bool ConnectionLost() const { return kind_ == Kind::ConnectionLost || kind_ == Kind::ServerSilent; }
    bool ServerSilent() const { return kind_ == Kind::ServerSilent; }
    bool RowLocked() const { return kind_ == Kind::RowLocked; }
    // Another connection holds what the statement needs: trying again later may succeed.
    bool HeldElsewhere() const { return kind_ == Kind::RowLocked || kind_ == Kind::InUse; }
    const QString& Table() const { return table_; }

private:
    Kind kind_;
    QString table_;
};

} // namespace db
