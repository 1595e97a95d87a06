/*
 * Asks the user modal questions: message boxes with a chosen set of buttons, and the name of a
 * file to save. Both first look in a queue of prepared answers and open a window only when it is
 * empty. A real dialog runs its nested event loop inside an EventLoopScope, so that handlers
 * started from that loop keep their errors out of it. Each MessageDlg call is also recorded in a
 * history that grows until it is cleared.
 */
#include "Dialogs.h"

#include "Application.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>
#include <deque>
#include <map>

namespace forms {

namespace {

struct ButtonKind {
    TMsgDlgBtn button;
    const char* caption;
    TModalResult result;
};

// In the order the dialog lays them out, left to right.
constexpr ButtonKind kButtons[] = {
    {mbYes, "&Yes", mrYes},
    {mbNo, "&No", mrNo},
    {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel},
    {mbAbort, "&Abort", mrAbort},
    {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore},
    {mbAll, "&All", mrAll},
    {mbNoToAll, "N&o to All", mrNoToAll},
    {mbYesToAll, "Yes to &All", mrYesToAll},
    {mbHelp, "&Help", mrNone},
};

// Answers leave in the order they were queued. One that no dialog takes stays and answers a later,
// unrelated one.
std::deque<TModalResult>& nextAnswers()
{
    static std::deque<TModalResult> answers;
    return answers;
}

std::vector<MessageDlgRecord>& history()
{
    static std::vector<MessageDlgRecord> records;
    return records;
}

// A custom box has no title of its own and takes the program's, so Application must be set by
// then.
QString titleFor(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    case mtCustom:
        break;
    }
    return Application->Title();
}

QMessageBox::Icon iconFor(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// A message box kept in the middle of the screen, not over the active window as Qt places a box
// without a parent. Its size settles only after it is shown, hence the second placing on resize.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        centre();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QMessageBox::resizeEvent(event);
        centre();
    }

private:
    // A 400 by 200 frame on a free area of 1920 by 1040 at the origin lands at 760, 420. move()
    // places a window by its frame, so the frame's corner is the right one to pass. Without a
    // screen the box stays where it is.
    void centre()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        QRect frame = frameGeometry(); // the whole window, title bar included, is centred
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
};

} // namespace

TModalResult MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpCtx*/)
{
    // Recorded before OK is added to an empty set, so the history holds the buttons exactly as the
    // caller gave them.
    history().push_back({msg, type, buttons});
    if (!nextAnswers().empty()) {
        // A prepared answer is returned as it is, even if no offered button has that result.
        const TModalResult answer = nextAnswers().front();
        nextAnswers().pop_front();
        return answer;
    }

    if (buttons.Empty())
        buttons << mbOK;
    CentredMessageBox box(iconFor(type), titleFor(type), msg);
    // Qt would otherwise guess the format, and a message holding tags could be drawn as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);

    std::map<QAbstractButton*, TModalResult> results;
    for (const ButtonKind& kind : kButtons) {
        if (!buttons.Contains(kind.button))
            continue;
        // One role for all keeps the buttons in the order above on every desktop.
        QPushButton* button = box.addButton(QString::fromUtf8(kind.caption), QMessageBox::ActionRole);
        results[button] = kind.result;
    }
    // The order of the preferred list decides, not that of the map, which is sorted by pointer.
    // For Yes and No the default list finds Yes and the cancel list finds No. Null means none of
    // the wanted results is offered.
    auto buttonFor = [&](std::initializer_list<TModalResult> preferred) -> QPushButton* {
        for (TModalResult wanted : preferred)
            for (const auto& [button, result] : results)
                if (result == wanted)
                    return static_cast<QPushButton*>(button);
        return nullptr;
    };
    if (QPushButton* byDefault = buttonFor({mrOk, mrYes, mrRetry}))
        box.setDefaultButton(byDefault);
    // Abort, Retry and Ignore offer none of these, so no escape button is set and cancel stays
    // null.
    QPushButton* cancel = buttonFor({mrCancel, mrNo, mrOk});
    if (cancel)
        box.setEscapeButton(cancel);

    {
        EventLoopScope scope;
        box.exec();
    }
    // Qt reports Escape as a click on the escape button. If the loop ended without a click, the
    // cancel button's result is used, or mrCancel when there is none.
    const auto chosen = results.find(box.clickedButton());
    if (chosen != results.end())
        return chosen->second;
    return cancel ? results[cancel] : mrCancel;
}

bool AskDeleteRecord()
{
    return MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, {mbOK, mbCancel}, 0) == mrOk;
}

void MessageDlgSetNextAnswer(TModalResult result) { nextAnswers().push_back(result); }

// This is the live list, not a copy: a later MessageDlg may move its records, so don't keep a
// reference to one.
const std::vector<MessageDlgRecord>& MessageDlgHistory() { return history(); }

void MessageDlgClearHistory() { history().clear(); }

namespace {
std::deque<QString>& nextFileNames()
{
    static std::deque<QString> names;
    return names;
}
} // namespace

// The user's documents folder, else the home folder: never the shop's data folder the program works
// in, where a careless name could land on one of its files.
QString SaveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt can name a documents folder that does not exist, hence the check on disk.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString SaveFileDialog(const QString& caption, const QString& suggested, const QString& filter,
                       const QString& suffix)
{
    // A prepared name comes back untouched, with no folder or suffix added.
    if (!nextFileNames().empty()) {
        const QString name = nextFileNames().front();
        nextFileNames().pop_front();
        return name;
    }
    QFileDialog dialog(QApplication::activeWindow(), caption, SaveFolder(), filter);
    // Qt's own dialog, the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog's properties follow the option above, since Qt wants DontUseNativeDialog set
    // before them.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(suggested);
    int result;
    {
        EventLoopScope scope;
        result = dialog.exec();
    }
    return result == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                            : QString();
}

void SaveFileDialogSetNextAnswer(const QString& fileName) { nextFileNames().push_back(fileName); }

void Beep() { QApplication::beep(); }

} // namespace forms
