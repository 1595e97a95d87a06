#pragma once
// A window's main menu. A TMenuItem is a command (OnClick) or, once items are added to it, a
// submenu; either can sit on the bar or in another item. Captions show as given: no accelerators;
// the caption "-" makes the item a separator line.
//
//   File1 = new TMenuItem(MainMenu1); File1->SetCaption("File"); MainMenu1->Add(File1);
//   Kilps1 = new TMenuItem(File1); Kilps1->SetCaption("Kilépés"); File1->Add(Kilps1);

#include <QMenuBar>
#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace forms {

class TMenuItem : public QObject {
    Q_OBJECT
public:
    explicit TMenuItem(QObject* owner);
    ~TMenuItem() override;

    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }

    void SetEnabled(bool enabled);
    bool Enabled() const;

    // Makes this item a submenu holding item, after the items added before it.
    void Add(TMenuItem* item);
    // The same, with item at `index` among the items, those from there on moving down.
    void Insert(int index, TMenuItem* item);
    TMenuItem* Items(int index) const;
    int Count() const;

    // Runs OnClick as choosing the item would.
    void Click();

    std::function<void()> OnClick;

    // What a menu bar or a menu shows for this item.
    QAction* Action() const { return action_; }
    QMenu* Menu() const { return menu_.get(); }

private:
    QString caption_;
    QAction* action_;
    std::unique_ptr<QMenu> menu_;
};

class TMainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit TMainMenu(QWidget* parent);

    void Add(TMenuItem* item);
};

} // namespace forms
