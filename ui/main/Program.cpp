/*
 * Brings the whole program up and takes it down again within one process. CreateProgram guards the
 * files, creates the data module and then the forms, some of which need what was created earlier;
 * DestroyProgram destroys them first and then resets the process-wide state they used.
 */
#include "Program.h"

#include "Unit1.h"
#include "Unit10.h"
#include "Unit11.h"
#include "Unit12.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"
#include "Unit9.h"
#include "forms/Dialogs.h"
#include "forms/Forms.h"
#include "forms/ProgressWindow.h"
#include "rtl/Exception.h"
#include "rtl/FileWriter.h"
#include "rtl/SysUtils.h"

void CreateProgram()
{
    rtl::ProtectFromWriters(QStringLiteral("sql-select"), QStringLiteral("lekérdezésfájl"));
    rtl::ProtectFromWriters(QStringLiteral("Qnd.rtf"), QStringLiteral("használati útmutató"));
    rtl::ProtectFromWriters(QStringLiteral("quendra.ini"), QStringLiteral("beállítások"));
    // Comes before the forms: Form1's constructor binds its grid to DataModule3->DataSource1, and
    // Form9's hands its queries the module's database and transaction.
    forms::Application->CreateDataModule(DataModule3);
    // Shown once the start-up (or the action that first connected) is over, not in its midst.
    DataModule3->OnSchemaNotice = [](const QString& text) {
        // The text is captured by value because the message is put up later, when the referenced
        // string may be gone.
        forms::AfterLongWork(Form1, [text] { forms::MessageDlg(text, forms::mtWarning, {forms::mbOK}, 0); });
    };
    forms::Application->CreateForm(Form1);
    forms::Application->CreateForm(Form2);
    forms::Application->CreateForm(Form4);
    forms::Application->CreateForm(Form9);
    forms::Application->CreateForm(Form10);
    forms::Application->CreateForm(Form5);
    forms::Application->CreateForm(Form6);
    forms::Application->CreateForm(Form7);
    forms::Application->CreateForm(Form8);
    forms::Application->CreateForm(Form11);
    forms::Application->CreateForm(Form12);
    forms::Application->CreateForm(Form13);
}

void DestroyProgram()
{
    forms::Application->DestroyAll();
    CurrentTable.clear();
    CurrentKeyField.clear();
    SelectedKey.clear();
    rtl::FormatSettings() = {};
    rtl::SetFixedNow(-1);
    rtl::SetErrorReporter({});
    forms::SetErrorBoxHook({});
    forms::SetProgressWindowDelay(-1);
    forms::GiveUpNextLongWorkAfter(-1);
}
