#pragma once
// The modal message dialog.
//
//   const TMsgDlgButtons yesNo = TMsgDlgButtons() << mbYes << mbNo;
//   if (MessageDlg("Tényleg törli a bejegyzést?", mtConfirmation, yesNo, 0) == mrYes)
//
// Enter chooses the default button (OK if offered, else Yes); Escape and the close box choose the
// cancel button (Cancel if offered, else No, else OK).

#include "ModalResult.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace forms {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};

class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            *this << b;
    }
    TMsgDlgButtons& operator<<(TMsgDlgBtn b)
    {
        bits_ |= bit(b);
        return *this;
    }
    bool Contains(TMsgDlgBtn b) const { return (bits_ & bit(b)) != 0; }
    bool Empty() const { return bits_ == 0; }
    friend bool operator==(TMsgDlgButtons, TMsgDlgButtons) = default;

private:
    static std::uint32_t bit(TMsgDlgBtn b) { return std::uint32_t(1) << unsigned(b); }
    std::uint32_t bits_ = 0;
};

// Shows msg and waits for a button; returns its result (mrYes, mrNo, mrOk, mrCancel, ...).
// helpCtx is accepted and ignored: there is no help file.
TModalResult MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx);

// The platform's own question before a data-aware control deletes a record: "Delete record?" with
// OK (the default) and Cancel. True when the user chose OK.
bool AskDeleteRecord();

// Asks for the name of a file to write: Qt's own file dialog, titled `caption`, starting at
// `suggested` in the user's documents folder (SaveFolder), showing the files that `filter` names
// ("CSV fájlok (*.csv)"), adding `suffix` to a name typed without one, and asking before an existing
// file is replaced. Returns the full path, or an empty text when the user cancels.
QString SaveFileDialog(const QString& caption, const QString& suggested, const QString& filter,
                       const QString& suffix);

// The folder a save dialog starts in: the user's documents folder, else the home folder.
QString SaveFolder();

// For tests: the next SaveFileDialog returns `fileName` at once, showing nothing (empty: cancelled).
void SaveFileDialogSetNextAnswer(const QString& fileName);

// The system's beep.
void Beep();

// For tests: the next MessageDlg returns result at once, without showing anything. Several calls
// queue answers for as many dialogs.
void MessageDlgSetNextAnswer(TModalResult result);

struct MessageDlgRecord {
    QString msg;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
};

// Every MessageDlg asked since the last clear, answered in advance or not.
const std::vector<MessageDlgRecord>& MessageDlgHistory();
void MessageDlgClearHistory();

} // namespace forms
