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
    explicit EIBError(QString message, bool connectionLost = false, bool serverSilent = false)
        : Exception(std::move(message)), connectionLost_(connectionLost), serverSilent_(serverSilent)
    {
    }
    // The connection is gone (the server stopped or restarted, the network was cut, the attachment
    // was shut down): nothing more can be done on it.
    bool ConnectionLost() const { return connectionLost_; }
    // The connection was cut because its server did not answer in time: connecting again at once
    // would only wait as long again.
    bool ServerSilent() const { return serverSilent_; }

private:
    bool connectionLost_;
    bool serverSilent_;
};

} // namespace db
