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
    };
    explicit EIBError(QString message, Kind kind = Kind::Other) : Exception(std::move(message)), kind_(kind)
    {
    }
    bool ConnectionLost() const { return kind_ == Kind::ConnectionLost || kind_ == Kind::ServerSilent; }
    bool ServerSilent() const { return kind_ == Kind::ServerSilent; }
    bool RowLocked() const { return kind_ == Kind::RowLocked; }

private:
    Kind kind_;
};

} // namespace db
