#include "Application.h"

#include "Fonts.h"
#include "Form.h"
#include "ProgressWindow.h"
#include "WaitCursor.h"
#include "rtl/EndRequest.h"
#include "rtl/Exception.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <ranges>
#include <thread>
#include <unistd.h>

namespace forms {

namespace {

// Handlers running since the innermost event loop began.
int handlerDepth = 0;

std::function<void(const QString&)>& errorBoxHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

class DepthGuard {
public:
    DepthGuard() { ++handlerDepth; }
    ~DepthGuard() { --handlerDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

TApplication theApplication;

} // namespace

TApplication* Application = &theApplication;

bool Dispatch(const std::function<void()>& handler)
{
    if (!handler)
        return true;
    // The message is copied out before the box opens: the box runs an event loop, and the handler's
    // frame is gone by then.
    QString error;
    try {
        DepthGuard guard;
        handler();
        return true;
    } catch (const rtl::EAbort&) {
        return false; // the user gave the command up: nothing to tell
    } catch (const rtl::Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    ShowErrorBox(error);
    return false;
}

void DispatchDeferred(const std::function<void()>& code)
{
    try {
        code();
    } catch (const rtl::EAbort&) {
    } catch (...) {
        AfterLongWork(QCoreApplication::instance(), [error = std::current_exception()] {
            Dispatch([error] { std::rethrow_exception(error); });
        });
    }
}

bool RunHandler(const std::function<void()>& handler)
{
    if (handlerDepth == 0)
        return Dispatch(handler);
    if (handler)
        handler();
    return true;
}

EventLoopScope::EventLoopScope() : savedDepth_(handlerDepth) { handlerDepth = 0; }

EventLoopScope::~EventLoopScope() { handlerDepth = savedDepth_; }

void ShowErrorBox(const QString& message)
{
    QString text = message;
    if (!text.isEmpty() && text.back() > QChar('.'))
        text += QChar('.');
    if (errorBoxHook()) {
        errorBoxHook()(text);
        return;
    }
    if (Application->EndRequested()) {
        // The program is ending on request: no one may be there to answer a box.
        std::fprintf(stderr, "%s: %s\n", qPrintable(Application->Title()), qPrintable(text));
        return;
    }
    QMessageBox box(QMessageBox::Critical, Application->Title(), text);
    box.setTextFormat(Qt::PlainText);
    // A button of our own: the stock Ok carries an icon on some desktops.
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    EventLoopScope scope;
    box.exec();
}

void SetErrorBoxHook(std::function<void(const QString&)> hook) { errorBoxHook() = std::move(hook); }

TApplication::~TApplication()
{
    // At static destruction Qt may be gone already. Run has destroyed everything in a normal run;
    // whatever is left is abandoned rather than destroyed against a dead toolkit.
    (void)ownedApp_.release();
}

void TApplication::Initialize(int& argc, char** argv)
{
    if (!QCoreApplication::instance())
        ownedApp_ = std::make_unique<QApplication>(argc, argv);
    // Only the main window's closing ends the program; hidden windows do not count.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(MsSansSerif(11));
    // The wait cursor while a statement runs or many rows are fetched; the progress window when
    // that takes a while.
    InstallWaitCursor();
    InstallProgressWindow();
    rtl::SetErrorReporter([](const rtl::Exception& e) { ShowErrorBox(e.Message()); });
    endOnRequests();
}

void TApplication::registerForm(TForm* form, std::function<void()> resetGlobal)
{
    forms_.push_back({form, std::move(resetGlobal)});
    if (!mainForm_)
        mainForm_ = form;
}

void TApplication::startForm(TForm* form)
{
    form->ApplyTabOrder();
    Dispatch([form] { form->FormCreate(); });
}

namespace {

// A request to end (SIGTERM, as the session ends; Ctrl+C in a terminal) goes through a pipe to a
// thread of its own, which acts at once: the user-interface thread may be waiting inside the
// database client then, where nothing of its own runs. That thread lets the data layer know (its
// waits for a server are given up within seconds), passes the request on to the event loop through
// a second pipe, and makes sure the program is gone within a few seconds, whatever holds it:
// everything the clerk saved is committed already.
int terminationPipe[2] = {-1, -1};
int endLoopPipe[2] = {-1, -1};
constexpr std::chrono::milliseconds kEndBackstop{4500};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(terminationPipe[1], &byte, 1);
}

void catchTerminationSignals()
{
    if (terminationPipe[0] < 0)
        return;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void watchTerminationSignals()
{
    std::thread([title = Application->Title().toLocal8Bit()] {
        pollfd request{terminationPipe[0], POLLIN, 0};
        while (::poll(&request, 1, -1) <= 0) {
        }
        rtl::RequestEnd();
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(endLoopPipe[1], &byte, 1);
        std::this_thread::sleep_for(kEndBackstop);
        std::fprintf(stderr, "%s: not ended %lld ms after the request to end: ending now\n",
                     title.constData(), static_cast<long long>(kEndBackstop.count()));
        ::_exit(EXIT_FAILURE);
    }).detach();
}

// The session manager asks the application to quit when the desktop logs out.
class QuitRequestFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
            return false;
        Application->EndOnRequest();
        return true;
    }
};

} // namespace

void TApplication::endOnRequests()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new QuitRequestFilter(app));
    if (terminationPipe[0] >= 0 || ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (::pipe2(endLoopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    catchTerminationSignals();
    watchTerminationSignals();
    auto* notifier = new QSocketNotifier(endLoopPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [this] {
        char buffer[16];
        while (::read(endLoopPipe[0], buffer, sizeof buffer) > 0) {
        }
        EndOnRequest();
    });
}

void TApplication::EndOnRequest()
{
    if (ending_)
        return;
    ending_ = true;
    rtl::RequestEnd();
    // The main window closes the way it always does; a close handler that fails cannot hold the
    // program, nor can a modal window or a message box: every event loop returns at once, and none
    // runs again, so the handlers waiting in them finish and Run ends the program, committing.
    if (mainForm_)
        Dispatch([this] { mainForm_->Close(); });
    Terminate();
    QCoreApplication::exit(0);
}

int TApplication::Run()
{
    if (mainForm_ && !terminated_) {
        mainForm_->Show();
        if (!terminated_) {
            QEventLoop loop;
            runLoop_ = &loop;
            // The embedded database engine, loaded during start-up, puts handlers of its own in
            // place that shut its connections down: the program ends its own way instead.
            catchTerminationSignals();
            EventLoopScope scope;
            loop.exec();
        }
    }
    DestroyAll();
    if (ownedApp_) {
        // Data modules report late errors through the error box, so the toolkit goes last.
        rtl::SetErrorReporter({});
        ownedApp_.reset();
    }
    return 0;
}

void TApplication::Terminate()
{
    terminated_ = true;
    if (runLoop_)
        runLoop_->exit(0);
}

void TApplication::DestroyAll()
{
    // Taken out first: a destructor may create or reach windows through their globals.
    auto forms = std::move(forms_);
    forms_.clear();
    for (auto& created : std::views::reverse(forms)) {
        delete created.form.data();
        created.resetGlobal();
    }
    auto modules = std::move(modules_);
    modules_.clear();
    for (auto& destroy : std::views::reverse(modules))
        destroy();
    mainForm_.clear();
    terminated_ = false;
    ending_ = false;
    rtl::ClearEndRequest();
}

QString TApplication::Title() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace forms
