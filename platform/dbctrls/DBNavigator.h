#pragma once
// A bar of buttons that moves its data set's current row and edits its rows: first, prior, next,
// last, insert, delete, edit, post, cancel, refresh. Visible buttons share the bar's width; each is
// enabled by the data set's state at every moment. Delete asks "Delete record?" first. The buttons
// show no hints.

#include "db/DB.h"
#include "forms/Control.h"

#include <QWidget>
#include <array>
#include <initializer_list>

class QToolButton;

namespace dbctrls {

enum TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};

class TDBNavigator : public forms::TControl<QWidget>, private db::TDataLink {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent);
    ~TDBNavigator() override;

    void SetDataSource(db::TDataSource* source) { db::TDataLink::SetDataSource(source); }
    db::TDataSource* DataSource() const { return db::TDataLink::DataSource(); }

    void SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons);
    bool ConfirmDelete = true;

    // Runs a button's action as a click would (through the dispatcher).
    void BtnClick(TNavigateBtn button);
    QToolButton* Button(TNavigateBtn button) const { return buttons_[button]; }
    bool ButtonEnabled(TNavigateBtn button) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ActiveChanged() override { updateButtons(); }
    void DataSetChanged() override { updateButtons(); }
    void DataSetScrolled() override { updateButtons(); }
    void RowsAppended(int, int) override { updateButtons(); }
    void EditingChanged() override { updateButtons(); }
    void RecordChanged() override { updateButtons(); }

    void updateButtons();
    void layoutButtons();
    void act(TNavigateBtn button);

    std::array<QToolButton*, 10> buttons_{};
    std::array<bool, 10> visible_{};
};

} // namespace dbctrls
