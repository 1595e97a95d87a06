#pragma once
// The one family of errors the whole program raises. Nothing in a window catches them: the
// application's dispatcher shows them in the default error box and returns to the event loop.

#include <QString>
#include <exception>
#include <functional>

namespace rtl {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A file that cannot be opened, or is not read (too large): names the full path and the reason.
class EFOpenError : public Exception {
    using Exception::Exception;
};

// A file that cannot be created or written: names the full path and the system's reason.
class EFCreateError : public Exception {
    using Exception::Exception;
};

// Text that cannot be read as the value asked for.
class EConvertError : public Exception {
    using Exception::Exception;
};

// A command the user gave up (a long fetch cancelled): it ends like any error, but the dispatcher
// shows nothing.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// Where an error that cannot travel up to an event handler is reported (a failed commit while the
// program ends). The form layer points it at the default error box; until then it goes to stderr.
using ErrorReporter = std::function<void(const Exception&)>;
void SetErrorReporter(ErrorReporter reporter);
void ReportError(const Exception& e);

} // namespace rtl
