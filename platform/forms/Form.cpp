#include "Form.h"

#include "Application.h"
#include "Control.h"
#include "Fonts.h"
#include "Menu.h"
#include "rtl/Exception.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <vector>

namespace forms {

namespace {

// The focus chain below parent: its controls that have a tab order, in that order, each followed
// by the chain of its own children; then whatever lies inside its controls that have none.
void collectTabChain(const QWidget* parent, std::vector<QWidget*>& chain)
{
    std::vector<QWidget*> ordered;
    std::vector<QWidget*> unordered;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        (widget->property(kTabOrderProperty).isValid() ? ordered : unordered).push_back(widget);
    }
    std::ranges::stable_sort(ordered, {},
                             [](const QWidget* w) { return w->property(kTabOrderProperty).toInt(); });
    for (QWidget* widget : ordered) {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.push_back(widget);
        collectTabChain(widget, chain);
    }
    for (QWidget* widget : unordered)
        collectTabChain(widget, chain);
}

} // namespace

TForm::TForm() : QWidget(nullptr, Qt::Window), client_(new QWidget(this))
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(MsSansSerif(11));
    QPalette face = palette();
    face.setBrush(QPalette::Window, face.button());
    setPalette(face);
    setAutoFillBackground(true);
    layoutClient();
}

TForm::~TForm()
{
    if (modalLoop_)
        modalLoop_->exit();
}

void TForm::Show()
{
    // FormShow runs from showEvent, before the window reaches the screen. A window shown anew comes
    // up in front already; a visible one is brought there.
    if (isVisible())
        raise();
    else
        show();
    activateWindow();
}

TModalResult TForm::ShowModal()
{
    if (isVisible() || modalLoop_)
        throw rtl::Exception(QStringLiteral("Cannot make a visible window modal"));
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    const QPointer<TForm> self(this);
    Show();
    // FormShow may have closed the window already; then there is nothing to wait for.
    if (self && isVisible()) {
        EventLoopScope scope;
        loop.exec(QEventLoop::DialogExec);
    }
    if (!self)
        return mrCancel;
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

void TForm::Close()
{
    if (!RunHandler([this] { FormClose(); }))
        return;
    if (modalLoop_ && modalResult_ == mrNone)
        modalResult_ = mrCancel;
    hide();
    if (Application->MainForm() == this)
        Application->Terminate();
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    if (result == mrNone || !modalLoop_ || !isVisible())
        return;
    Close();
    if (isVisible()) // FormClose refused: the window stays and waits for another answer
        modalResult_ = mrNone;
}

void TForm::SetClientSize(int width, int height)
{
    clientWidth_ = width;
    clientHeight_ = height;
    const QSize total(width, height + menuHeight());
    if (borderStyle_ == bsSizeable)
        resize(total);
    else
        setFixedSize(total);
    layoutClient();
}

int TForm::ClientWidth() const { return client_->width(); }

int TForm::ClientHeight() const { return client_->height(); }

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    Qt::WindowFlags flags = Qt::Window;
    if (style == bsSingle)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    else if (style == bsDialog)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
    // Changing the flags recreates the native window; keep a position already given.
    const QPoint at = pos();
    const bool placed = testAttribute(Qt::WA_Moved);
    setWindowFlags(flags);
    if (placed)
        move(at);
    if (style == bsSizeable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

void TForm::SetMenu(TMainMenu* menu)
{
    if (menu_ && menu_ != menu)
        menu_->hide();
    menu_ = menu;
    if (menu_) {
        menu_->setParent(this);
        menu_->show();
    }
    if (clientWidth_ > 0 || clientHeight_ > 0)
        SetClientSize(clientWidth_, clientHeight_);
    else
        layoutClient();
}

void TForm::ApplyTabOrder()
{
    std::vector<QWidget*> chain;
    collectTabChain(client_, chain);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The window opens with the focus on the first control in tab order that takes it.
    for (QWidget* w : chain)
        if (w->focusPolicy() & Qt::TabFocus) {
            w->setFocus();
            break;
        }
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) // restored from the task bar: not a showing of the window
        return;
    // The menu bar's height is final only once its items exist.
    if (menu_ && (clientWidth_ > 0 || clientHeight_ > 0) && client_->y() != menuHeight())
        SetClientSize(clientWidth_, clientHeight_);
    fitOnScreen();
    Dispatch([this] { FormShow(); });
}

void TForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (modalLoop_ && !event->spontaneous())
        modalLoop_->exit();
}

void TForm::closeEvent(QCloseEvent* event)
{
    // The close box takes the same path as Close(); the window hides itself when FormClose allows.
    event->ignore();
    Dispatch([this] { Close(); });
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutClient();
}

void TForm::fitOnScreen()
{
    // pos() is where the frame was put; frameGeometry() is not final until the window is mapped.
    const QRect frame(pos(), frameGeometry().size());
    QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (area.contains(frame))
        return;
    // Moved only as far as needed; a window larger than the area keeps its title bar and top-left
    // corner on the screen.
    const int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    move(left, top);
}

int TForm::menuHeight() const { return menu_ ? menu_->sizeHint().height() : 0; }

void TForm::layoutClient()
{
    const int top = menuHeight();
    if (menu_)
        menu_->setGeometry(0, 0, width(), top);
    client_->setGeometry(0, top, width(), std::max(0, height() - top));
}

} // namespace forms
