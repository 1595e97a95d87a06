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
    // What the server refused, where the program tells refusals apart.
    enum class Kind {
        Other,
        DuplicateKey, // a value of a primary or unique key is taken (Table() names the table)
        NoPermission, // the user lacks the right
        InUse,        // another connection holds the object or row (in use, a lock conflict)
        Cancelled,    // the operation was cancelled while the server worked on it
    };

    explicit EIBError(QString message, bool connectionLost = false, bool serverSilent = false,
                      Kind kind = Kind::Other, QString table = {})
        : Exception(std::move(message)), connectionLost_(connectionLost), serverSilent_(serverSilent),
          kind_(kind), table_(std::move(table))
    {
    }
    // The connection is gone (the server stopped or restarted, the network was cut, the attachment
    // was shut down): nothing more can be done on it.
    bool ConnectionLost() const { return connectionLost_; }
    // The connection was cut because its server did not answer in time: connecting again at once
    // would only wait as long again.
    bool ServerSilent() const { return serverSilent_; }
    Kind Refusal() const { return kind_; }
    const QString& Table() const { return table_; }

private:
    bool connectionLost_;
    bool serverSilent_;
    Kind kind_;
    QString table_;
};

} // namespace db
