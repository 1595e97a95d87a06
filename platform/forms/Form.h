#pragma once
// The base of every window: a top-level widget created hidden, with a client area below its menu
// bar where its controls live, and three event methods that the windows override.
//
//   class TForm2 : public forms::TForm { ... void FormShow() override; void FormClose() override; };
//
// Closing only hides a window; it lives until the application destroys it at the end.

#include "Menu.h"
#include "ModalResult.h"

#include <QPointer>
#include <QWidget>

class QEventLoop;

namespace forms {

enum TFormBorderStyle {
    bsSizeable, // the default: a resizable frame
    bsSingle,   // fixed size; system menu, close and minimise boxes, no maximise box
    bsDialog,   // fixed size; a title bar with the close box only
};

class TForm : public QWidget {
    Q_OBJECT
public:
    TForm();
    ~TForm() override;

    // Event methods, each run through the dispatcher. FormCreate runs once, after construction;
    // FormShow each time the window becomes visible, before the user can act; FormClose each time
    // the window is closed, and a throw from it keeps the window open.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormClose() {}

    // Makes the window visible and brings it to the front; for a visible window only the latter.
    void Show();
    // Shows the window application-modal and returns when it is hidden, with its modal result
    // (mrCancel unless something set another).
    TModalResult ShowModal();
    // Runs FormClose; unless it threw, hides the window. Closing the main window ends the program.
    void Close();

    TModalResult ModalResult() const { return modalResult_; }
    // A result other than mrNone closes a window shown modally.
    void SetModalResult(TModalResult result);
    bool Modal() const { return modalLoop_ != nullptr; }

    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString Caption() const { return windowTitle(); }

    // The client area excludes the menu bar: with a menu the window is taller by the bar's height.
    void SetClientSize(int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;

    // Screen position of the window's top-left corner. A window that would reach beyond its
    // screen's available area there (a small screen, a large scale factor) is moved to fit as it
    // is shown; one that fits stays where it was put.
    void SetPosition(int left, int top) { move(left, top); }
    int Left() const { return x(); }
    int Top() const { return y(); }

    void SetBorderStyle(TFormBorderStyle style);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }

    // The area below the menu bar: the parent of the window's controls.
    QWidget* Client() const { return client_; }

    void SetMenu(TMainMenu* menu);
    TMainMenu* Menu() const { return menu_; }

    // Chains keyboard focus through the controls by their tab order: within each parent in
    // ascending order, a container's controls where the container stands. Controls without a tab
    // order are left out. CreateForm calls it once the window's controls exist.
    void ApplyTabOrder();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int menuHeight() const;
    void layoutClient();
    void fitOnScreen();

    QWidget* client_;
    QPointer<TMainMenu> menu_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TModalResult modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
};

} // namespace forms
