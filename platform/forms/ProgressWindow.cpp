/*
 * Stands behind rtl's long-work hooks: begin starts a clock, progress reports a count and learns
 * whether to go on, end takes the window down. The three share one LongWorkState, whose depth lets
 * only the outermost work set up and clear away. Mégse merely sets a flag in the window, which
 * progress reads and hands back as false, so work stops only at its next report. AfterLongWork
 * polls the same depth and holds its code back until it is zero.
 */
#include "ProgressWindow.h"

#include "Application.h"
#include "rtl/Busy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace forms {

TProgressWindow::TProgressWindow(QWidget* parent, const QString& what)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), what_(what)
{
    setWindowTitle(Application->Title());
    setWindowModality(Qt::ApplicationModal);
    label_ = new QLabel(this);
    auto* cancel = new QPushButton(QStringLiteral("Mégse"), this);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { givenUp_ = true; });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addLayout(buttons);
    // Room for a nine-digit count, so that the size fixed below still fits when the first 0 has
    // grown to millions.
    label_->setMinimumWidth(
        label_->fontMetrics().horizontalAdvance(what_.arg(QStringLiteral("000 000 000"))));
    SetCount(0);
    setFixedSize(sizeHint());
}

void TProgressWindow::SetCount(long long done)
{
    label_->setText(what_.arg(QLocale(QLocale::Hungarian).toString(done)));
}

namespace {

constexpr int kDefaultDelay = 500;
constexpr int kUpdateEvery = 100;
constexpr int kAskAgainAfter = 100; // while long work runs, whether it is over

struct LongWorkState {
    int depth = 0;
    int delay = kDefaultDelay;
    long long nextGiveUpAfter = -1;
    long long giveUpAfter = -1;
    QString what;
    QElapsedTimer clock;
    qint64 updated = 0;
    std::unique_ptr<TProgressWindow> window;
};

LongWorkState& state()
{
    static LongWorkState s;
    return s;
}

void begin(const QString& what)
{
    LongWorkState& s = state();
    if (s.depth++ > 0)
        return;
    s.what = what;
    s.clock.start();
    // The limit is taken and cleared at once, so it holds for this work alone and not for the
    // next.
    s.giveUpAfter = std::exchange(s.nextGiveUpAfter, -1);
}

bool progress(long long done)
{
    LongWorkState& s = state();
    // Tested before the clock, so a set limit ends the work even when no window has appeared.
    if (s.giveUpAfter >= 0 && done >= s.giveUpAfter)
        return false;
    const qint64 now = s.clock.elapsed();
    if (!s.window) {
        if (now < s.delay)
            return true;
        // Centred over the window the work is for.
        QWidget* over = QApplication::activeModalWidget();
        if (!over)
            over = QApplication::activeWindow();
        if (!over)
            over = Application->MainForm();
        s.window = std::make_unique<TProgressWindow>(over, s.what);
        s.window->show();
        // The window is for aiming at its button, not for waiting.
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        // Backdated by a full interval: now - (now - 100) is 100, so the test below passes and the
        // new window gets its count and its first events at once.
        s.updated = now - kUpdateEvery;
    }
    if (now - s.updated >= kUpdateEvery) {
        s.updated = now;
        s.window->SetCount(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    }
    return !s.window->GivenUp();
}

void end()
{
    LongWorkState& s = state();
    if (--s.depth > 0)
        return;
    s.giveUpAfter = -1;
    // The busy cursor was pushed along with the window; short work pushed none, and a restore here
    // would pop someone else's.
    if (s.window) {
        s.window.reset();
        QGuiApplication::restoreOverrideCursor();
    }
}

} // namespace

void InstallProgressWindow() { rtl::SetLongWorkHooks({begin, progress, end}); }

bool LongWorkRunning() { return state().depth > 0; }

namespace {

void afterLongWork(QObject* context, std::function<void()> code, int delay)
{
    QTimer::singleShot(delay, context, [context, code = std::move(code)] {
        if (LongWorkRunning())
            return afterLongWork(context, code, kAskAgainAfter);
        code();
    });
}

} // namespace

void AfterLongWork(QObject* context, std::function<void()> code)
{
    afterLongWork(context, std::move(code), 0);
}

void GiveUpNextLongWorkAfter(long long count) { state().nextGiveUpAfter = count; }

void SetProgressWindowDelay(int milliseconds)
{
    state().delay = milliseconds < 0 ? kDefaultDelay : milliseconds;
}

} // namespace forms
