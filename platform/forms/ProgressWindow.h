#pragma once
// The progress window of long work (rtl::LongWork, such as fetching the rest of a result). Once
// the work has run half a second a small modal window shows what the work is and how far it has
// got ("Sorok betöltése…" and the rows read so far) with a "Mégse" button; Mégse, Esc and the close
// box give the work up. It is brought up to date at most ten times a second. While it is shown the
// other windows take no input and no socket is read, so nothing can start on the data meanwhile;
// only the window's own events and timers run.

#include <QDialog>
#include <functional>

class QLabel;

namespace forms {

class TProgressWindow : public QDialog {
    Q_OBJECT
public:
    // `what` holds %1 where the count goes.
    TProgressWindow(QWidget* parent, const QString& what);
    void SetCount(long long done);
    bool GivenUp() const { return givenUp_; }

protected:
    // Esc and the close box give up; the window goes when the work has stopped.
    void reject() override { givenUp_ = true; }

private:
    QString what_;
    QLabel* label_;
    bool givenUp_ = false;
};

// Points rtl's long-work hooks at the progress window (the application object does it).
void InstallProgressWindow();

// Long work is running now.
bool LongWorkRunning();

// Runs `code` from the event loop, once no long work is running: the events its progress window
// lets through are no place for an error box or for more work on the data. Nothing runs when
// `context` is gone by then.
void AfterLongWork(QObject* context, std::function<void()> code);

// For tests: the next long work is given up once it has done `count` (rows read, pages drawn), as
// if Mégse were pressed.
void GiveUpNextLongWorkAfter(long long count);
// For tests: how long work runs before the window appears (500 ms unless set; negative restores).
void SetProgressWindowDelay(int milliseconds);

} // namespace forms
