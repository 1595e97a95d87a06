#pragma once
// The application object and the one place where errors of event handlers end up.
//
// Every event handler is entered through Dispatch, which catches whatever it throws and shows it in
// the default error box, so no exception ever crosses Qt's event loop. A handler that code calls
// from inside another handler (a button's Click(), a window's Close()) goes through RunHandler
// instead: its error travels up and ends the calling handler at that step, exactly as if the caller
// had thrown it, and the outer dispatcher shows it once.

#include "Form.h"
#include "rtl/EndRequest.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QApplication;
class QEventLoop;

namespace forms {

// Runs an event handler that Qt delivered (a click, a close box, a menu choice, a window shown).
// Returns true when the handler ran to its end; false when it failed and its error was shown.
bool Dispatch(const std::function<void()>& handler);

// Runs code that Qt calls from inside its own machinery (an item view asking its model for more
// rows). An error is not shown there: it reaches the dispatcher once Qt's call has returned.
void DispatchDeferred(const std::function<void()>& code);

// Runs an event handler that code asked for. Inside a dispatched handler an error propagates to
// the caller; outside any handler (start-up, tests) it is dispatched. Returns true when it ran to
// its end.
bool RunHandler(const std::function<void()>& handler);

// Any nested event loop (a modal window, a message box) starts a new chain of handlers: a handler
// entered from it must not let its error out into the loop. Hold one of these around the exec().
class EventLoopScope {
public:
    EventLoopScope();
    ~EventLoopScope();
    EventLoopScope(const EventLoopScope&) = delete;
    EventLoopScope& operator=(const EventLoopScope&) = delete;

private:
    int savedDepth_;
};

// The default error box: the message with a full stop added when its last character sorts after
// '.', the application's title, an error icon and one OK button, modal.
void ShowErrorBox(const QString& message);

// For tests: when set, the text the error box would show (full stop included) goes here instead.
// An empty function restores the box.
void SetErrorBoxHook(std::function<void(const QString& shownText)> hook);

class TApplication {
public:
    TApplication() = default;
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Creates the QApplication unless one exists, installs the default font, routes errors that
    // cannot reach a handler to the error box and requests to end the program to EndOnRequest.
    void Initialize(int& argc, char** argv);

    // Builds the window, points the global at it, applies its tab order, then runs FormCreate; an
    // error there is shown and start-up goes on. The first window created is the main window.
    template <class T> void CreateForm(T*& global)
    {
        static_assert(std::is_base_of_v<TForm, T>, "CreateForm builds windows");
        auto* form = new T();
        global = form;
        T** slot = &global;
        registerForm(form, [slot, form] {
            if (*slot == form)
                *slot = nullptr;
        });
        startForm(form);
    }

    // The same for a non-window object, such as a data module. Its DataModuleCreate() runs, if it
    // has one, the way a window's FormCreate does. Data modules are destroyed after every window.
    template <class T> void CreateDataModule(T*& global)
    {
        T* raw = std::make_unique<T>().release();
        global = raw;
        T** slot = &global;
        modules_.push_back([slot, raw] {
            delete raw;
            if (*slot == raw)
                *slot = nullptr;
        });
        if constexpr (requires(T & m) { m.DataModuleCreate(); })
            Dispatch([raw] { raw->DataModuleCreate(); });
    }

    // Shows the main window and processes events until it is closed, then destroys every window
    // (last created first), then the data modules, and returns the exit code.
    int Run();

    // Ends Run's event loop; called before Run, makes Run return at once.
    void Terminate();

    // A request from outside to end the program (SIGTERM, SIGINT, the desktop's logout; Initialize
    // routes them here). The main window's close handler runs, but whatever any window's handler
    // says, every modal window and message box is left and the program ends as Run ends it. From
    // the request on the error box writes to stderr: no one may be there to answer it. A signal
    // is acted on even while this thread waits inside the database client: the data layer gives
    // up its waits within seconds, and the program is ended within five, however it is held.
    void EndOnRequest();
    bool EndRequested() const { return rtl::EndRequested(); }

    // Destroys every window and data module created so far and resets their globals. Tests call it
    // between cases; never from a handler of one of those windows.
    void DestroyAll();

    TForm* MainForm() const { return mainForm_; }
    bool Terminated() const { return terminated_; }

    // The program file's name without its extension: the caption of the error box.
    QString Title() const;

private:
    struct CreatedForm {
        QPointer<TForm> form;
        std::function<void()> resetGlobal;
    };

    void registerForm(TForm* form, std::function<void()> resetGlobal);
    void endOnRequests();
    void startForm(TForm* form);

    std::unique_ptr<QApplication> ownedApp_;
    std::vector<CreatedForm> forms_;
    std::vector<std::function<void()>> modules_; // each destroys its module and resets its global
    QPointer<TForm> mainForm_;
    QPointer<QEventLoop> runLoop_;
    bool terminated_ = false;
    bool ending_ = false;
};

extern TApplication* Application;

} // namespace forms
