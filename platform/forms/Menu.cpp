/*
 * Wraps QAction and QMenu so that an item can be a command, a submenu or a separator. Each
 * TMenuItem owns one action, which bars and menus show; a QMenu is made when the first child is
 * inserted. The menu's action list is the only record of the children, and an action's parent
 * leads back to its item.
 */
#include "Menu.h"

#include "Application.h"

#include <QAction>
#include <QMenu>

namespace forms {

namespace {
QString withoutAccelerators(const QString& caption)
{
    // Qt takes a single & as a mnemonic mark and && as a literal one, so "A&B" becomes "A&&B" and
    // shows as "A&B".
    QString shown = caption;
    return shown.replace(QChar('&'), QStringLiteral("&&"));
}
} // namespace

TMenuItem::TMenuItem(QObject* owner) : QObject(owner), action_(new QAction(this))
{
    connect(action_, &QAction::triggered, this, [this] {
        // The copy keeps the callable alive while it runs, even if the handler assigns a new
        // OnClick.
        auto handler = OnClick;
        Dispatch(handler);
    });
}

TMenuItem::~TMenuItem()
{
    // menu_ is destroyed before the child action, so the action lets go of it first.
    if (menu_)
        action_->setMenu(static_cast<QMenu*>(nullptr));
}

void TMenuItem::SetCaption(const QString& caption)
{
    caption_ = caption;
    const bool separator = caption == QLatin1String("-");
    action_->setSeparator(separator);
    action_->setText(separator ? QString() : withoutAccelerators(caption));
    if (menu_)
        menu_->setTitle(action_->text());
}

void TMenuItem::SetEnabled(bool enabled) { action_->setEnabled(enabled); }

bool TMenuItem::Enabled() const { return action_->isEnabled(); }

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!menu_) {
        menu_ = std::make_unique<QMenu>(action_->text());
        action_->setMenu(menu_.get());
    }
    const QList<QAction*> actions = menu_->actions();
    // A null position appends, so an index at or past the end adds the item last; a negative index
    // is not allowed.
    menu_->insertAction(index < actions.size() ? actions.at(index) : nullptr, item->Action());
}

int TMenuItem::Count() const { return menu_ ? int(menu_->actions().size()) : 0; }

TMenuItem* TMenuItem::Items(int index) const
{
    // value() gives null for an index out of range, and so does Items for an item without a
    // submenu.
    QAction* action = menu_ ? menu_->actions().value(index) : nullptr;
    return action ? qobject_cast<TMenuItem*>(action->parent()) : nullptr;
}

void TMenuItem::Click()
{
    auto handler = OnClick;
    RunHandler(handler);
}

TMainMenu::TMainMenu(QWidget* parent) : QMenuBar(parent)
{
    // The bar belongs to its window, even on desktops that would move it into a global menu.
    setNativeMenuBar(false);
}

void TMainMenu::Add(TMenuItem* item) { addAction(item->Action()); }

} // namespace forms
