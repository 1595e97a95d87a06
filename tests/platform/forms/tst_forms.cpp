// The application object, the dispatcher, windows and the standard controls, on real (offscreen)
// windows. Errors are collected through the error box's hook instead of a modal box.

#include "forms/Forms.h"
#include "rtl/Exception.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace forms;

namespace {

// A window whose event methods do what the test case asks of them.
class TTestForm : public TForm {
public:
    // The buttons are children of the client area, not of the window itself, so their positions do
    // not count a menu's height.
    TTestForm()
    {
        SetCaption(QStringLiteral("Próba"));
        SetClientSize(320, 200);
        Button1 = new TButton(Client());
        Button1->SetBounds(8, 8, 81, 25);
        Button2 = new TButton(Client());
        Button2->SetBounds(8, 40, 81, 25);
    }
    // The count goes up before the hook runs, so a FormShow that throws is counted too; the modal
    // test with a failing FormShow relies on that.
    void FormShow() override
    {
        ++showCount;
        if (onShow)
            onShow();
    }
    // An exception from the hook passes out of FormClose, which is how a test refuses the closing.
    void FormClose() override
    {
        if (onClose)
            onClose();
    }

    TButton* Button1;
    TButton* Button2;
    int showCount = 0;
    std::function<void()> onShow;
    std::function<void()> onClose;
};

// CreateForm fills these globals and DestroyAll sets them back to null, so a test uses them only
// after creating its windows.
TTestForm* TestForm1 = nullptr;
TTestForm* TestForm2 = nullptr;

// Windows whose creation handler reports what it saw, for the start-up sequence.
std::vector<QString>* createLog = nullptr;

// A window whose creation always fails, to see whether the start-up carries on with the next one.
class TFirstForm : public TForm {
public:
    void FormCreate() override;
};
class TSecondForm : public TForm {
public:
    void FormCreate() override;
};
TFirstForm* FirstForm = nullptr;
TSecondForm* SecondForm = nullptr;

// Comparing the global with this tells whether CreateForm assigned it before running the handler.
// The handler writes through createLog, so a test must point that at a log first.
void TFirstForm::FormCreate()
{
    createLog->push_back(FirstForm == this ? QStringLiteral("first: global set")
                                           : QStringLiteral("first: no global"));
    // Thrown after the log entry is written, so the entry shows that the handler ran even though
    // creation failed.
    throw rtl::Exception(QStringLiteral("Az adatbázis nem érhető el"));
}

void TSecondForm::FormCreate() { createLog->push_back(QStringLiteral("second created")); }

// A data module and windows that log their destruction, for the end of a run.
std::vector<QString>* destroyLog = nullptr;

// Has no window and no base class: CreateDataModule takes a plain type. The destructor writes
// through destroyLog, which must be set for as long as a module may be destroyed.
struct TTestModule {
    ~TTestModule() { destroyLog->push_back(QStringLiteral("module")); }
};
TTestModule* TestModule = nullptr;

// Logs its caption, which tells two windows of this one class apart. The caption can still be read
// here because the base class is destroyed after this body. As with the module, destroyLog must be
// set by then.
class TLoggedForm : public TTestForm {
public:
    ~TLoggedForm() override { destroyLog->push_back(Caption()); }
};
TLoggedForm* MainLogged = nullptr;
TLoggedForm* OtherLogged = nullptr;

} // namespace

// The cases share one Application and one error list. Each builds the windows it needs with
// CreateForm, provokes them by mouse, key or code, and reads the messages that reached the hook.
// Nothing is carried over, since init empties the list and cleanup destroys the windows.
class TestForms : public QObject {
    Q_OBJECT

private:
    // The texts as the error box would have shown them, with any full stop already added.
    QStringList errors;

private slots:
    // Done once for all cases, since the QApplication from QTEST_MAIN lasts for the whole run.
    void initTestCase()
    {
        int argc = 0;
        Application->Initialize(argc, nullptr);
    }
    // With the hook in place a failing handler adds a line here and returns at once. A modal box
    // would wait for a key that no test in this class sends.
    void init()
    {
        errors.clear();
        SetErrorBoxHook([this](const QString& text) { errors << text; });
    }
    // The windows go first, while the hook is still set, so that an error raised as they are
    // destroyed cannot open a modal box. This also empties the globals for the next case.
    void cleanup()
    {
        Application->DestroyAll();
        SetErrorBoxHook({});
    }

    void handlerErrorIsShownAndTheLoopGoesOn_data()
    {
        // A full stop is added after a letter or a digit, accented letters included. A message
        // that ends in punctuation or is empty is shown unchanged.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("standardException");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "abc" << false << "abc.";
        QTest::newRow("full stop") << "abc." << false << "abc.";
        QTest::newRow("exclamation") << "x!" << false << "x!";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("digit") << "Hiba 12" << false << "Hiba 12.";
        QTest::newRow("parenthesis") << "zárójel)" << false << "zárójel)";
        QTest::newRow("accented letter")
            << "Nincs kapcsolat az adatbázissal: á" << false << "Nincs kapcsolat az adatbázissal: á.";
        QTest::newRow("std::exception") << "bad_alloc" << true << "bad_alloc.";
    }
    // Two clicks with a failing handler each time: the second proves that the first exception
    // neither ended the event loop nor left the button dead.
    void handlerErrorIsShownAndTheLoopGoesOn()
    {
        QFETCH(QString, message);
        QFETCH(bool, standardException);
        QFETCH(QString, shown);
        Application->CreateForm(TestForm1);
        int runs = 0;
        TestForm1->Button1->OnClick = [&] {
            ++runs;
            if (standardException)
                throw std::runtime_error(message.toStdString());
            throw rtl::Exception(message);
        };
        TestForm1->Show();
        // The mouse click goes to a real window, so the test waits until that is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(TestForm1));

        QTest::mouseClick(TestForm1->Button1, Qt::LeftButton);
        QCOMPARE(errors, QStringList{shown});
        // Lets whatever the first error left queued run before the second click.
        QCoreApplication::processEvents();
        QTest::mouseClick(TestForm1->Button1, Qt::LeftButton);
        QCOMPARE(runs, 2);
        QCOMPARE(errors.size(), 2);
    }

    void lateErrorsGoToTheErrorBox()
    {
        // No handler is running here. An error reported directly still takes the same way to the
        // box, full stop included.
        rtl::ReportError(rtl::Exception(QStringLiteral("A tranzakció nem zárható le")));
        QCOMPARE(errors, QStringList{"A tranzakció nem zárható le."});
    }

    // The mouse respects the disabled state, but Click() from code runs the handler all the same
    // and leaves the button disabled.
    void clickFromCodeRunsADisabledButton()
    {
        Application->CreateForm(TestForm1);
        int runs = 0;
        TestForm1->Button1->OnClick = [&] { ++runs; };
        TestForm1->Button1->SetEnabled(false);
        TestForm1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(TestForm1));

        QTest::mouseClick(TestForm1->Button1, Qt::LeftButton);
        QCOMPARE(runs, 0);
        TestForm1->Button1->Click();
        QCOMPARE(runs, 1);
        QVERIFY(!TestForm1->Button1->Enabled());
    }

    void enterAndSpaceClickTheFocusedButton_data()
    {
        // Only a plain, fresh press counts. A repeated press from a held key, or Return with Shift
        // or Ctrl, gives 0 clicks, so one long press cannot run a handler again and again.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("clicks");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << 1;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false << 1;
        QTest::newRow("held Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << 0;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << 0;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false << 0;
    }
    void enterAndSpaceClickTheFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(int, clicks);
        Application->CreateForm(TestForm1);
        // The edit gives the second half of the test a place for the focus that is not a button.
        auto* edit = new TEdit(TestForm1->Client());
        edit->SetBounds(8, 80, 100, 21);
        int runs1 = 0, runs2 = 0;
        TestForm1->Button1->OnClick = [&] { ++runs1; };
        TestForm1->Button2->OnClick = [&] { ++runs2; };
        TestForm1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(TestForm1));

        TestForm1->Button1->setFocus();
        // QTest::keyClick cannot mark a press as a repeat, so the event is built by hand with its
        // last argument, the auto-repeat flag, set to true.
        if (autoRepeat) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
            QApplication::sendEvent(TestForm1->Button1, &press);
        } else {
            QTest::keyClick(TestForm1->Button1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        QCOMPARE(runs1, clicks);
        // In an edit the same key clicks no button: none is a default button.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The sum still equals what the first key press gave, for example 1 + 0 for Return, so the
        // key sent to the edit reached neither button.
        QCOMPARE(runs1 + runs2, clicks);
        QVERIFY(errors.isEmpty());
    }

    // A handler that clicks another button from code stops at the step where that click failed,
    // and the error is shown once.
    void errorOfAClickFromCodeEndsTheCaller()
    {
        Application->CreateForm(TestForm1);
        QStringList steps;
        TestForm1->Button2->OnClick = [] { throw rtl::Exception(QStringLiteral("nézet hiba")); };
        TestForm1->Button1->OnClick = [&] {
            steps << "before";
            // Inside a handler, Click lets the exception through to its caller. It unwinds this
            // handler before "after" is added and is reported once, where the mouse click was
            // dispatched.
            TestForm1->Button2->Click();
            steps << "after";
        };
        TestForm1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(TestForm1));

        QTest::mouseClick(TestForm1->Button1, Qt::LeftButton);
        QCOMPARE(steps, QStringList{"before"});
        QCOMPARE(errors, QStringList{"nézet hiba."});

        // Outside any handler the click is dispatched on its own.
        TestForm1->Button2->Click();
        // One error came from the mouse click and one from this direct click. With no handler
        // around it, Click reports the error itself and returns normally.
        QCOMPARE(errors.size(), 2);
    }

    // A creation handler may use its own global, so that has to be assigned before the handler
    // runs. A handler that throws is reported and does not stop the next window from being
    // created.
    void createFormSetsTheGlobalFirstAndStartUpGoesOn()
    {
        std::vector<QString> log;
        // The log is a local, so the pointer is set only while windows are being created and goes
        // back to null before the log is gone.
        createLog = &log;
        Application->CreateForm(FirstForm);
        Application->CreateForm(SecondForm);
        createLog = nullptr;

        QCOMPARE(log, (std::vector<QString>{"first: global set", "second created"}));
        QCOMPARE(errors, QStringList{"Az adatbázis nem érhető el."});
        // The first window created is the main one, even though its creation handler failed.
        QCOMPARE(Application->MainForm(), FirstForm);
        // CreateForm only builds a window; showing it is a separate step.
        QVERIFY(!FirstForm->isVisible());
        QVERIFY(!SecondForm->isVisible());

        // Called here to look at the globals afterwards. cleanup calls it again, when there is
        // nothing left to destroy.
        Application->DestroyAll();
        QCOMPARE(FirstForm, nullptr);
        QCOMPARE(SecondForm, nullptr);
        QCOMPARE(Application->MainForm(), nullptr);
    }

    void failingFormCloseKeepsTheWindowOpen_data()
    {
        // The refusal reaches FormClose in three ways: through Close() from code, through Qt's
        // close event, and through a click made inside FormClose whose handler fails.
        QTest::addColumn<QString>("how");
        QTest::newRow("Close()") << "code";
        QTest::newRow("close box") << "close box";
        QTest::newRow("a click from FormClose fails") << "nested click";
    }
    void failingFormCloseKeepsTheWindowOpen()
    {
        QFETCH(QString, how);
        // The order matters: the first window becomes the main one, so closing the second must not
        // end the program.
        Application->CreateForm(TestForm1);
        Application->CreateForm(TestForm2);
        // Both handlers capture this by reference, so setting it to false later lets the same
        // window close on the second attempt.
        bool refuse = true;
        TestForm1->Button1->OnClick = [&] {
            if (refuse)
                throw rtl::Exception(QStringLiteral("A lekérdezés fájl nem található"));
        };
        // In the nested row Button1's handler does the throwing, and its exception has to pass
        // through Click and FormClose to stop the closing. In the other rows FormClose throws
        // directly.
        TestForm2->onClose = [&] {
            if (how == "nested click")
                TestForm1->Button1->Click();
            else if (refuse)
                throw rtl::Exception(QStringLiteral("A lekérdezés fájl nem található"));
        };
        // close() is Qt's own method and Close() is the form's. Both have to ask FormClose and
        // keep the window open when it fails.
        auto closeIt = [&] {
            if (how == "close box")
                TestForm2->close(); // the close box's way in: a close event
            else
                TestForm2->Close();
        };
        TestForm2->Show();
        QVERIFY(QTest::qWaitForWindowExposed(TestForm2));

        closeIt();
        QVERIFY(TestForm2->isVisible());
        QCOMPARE(errors, QStringList{"A lekérdezés fájl nem található."});

        // The second attempt succeeds and adds no error, so the count stays at the 1 from the
        // refusal.
        refuse = false;
        closeIt();
        QVERIFY(!TestForm2->isVisible());
        QCOMPARE(errors.size(), 1);
        // Only the main window's closing ends the program.
        QVERIFY(!Application->Terminated());
    }

    void showModalReturnsWhenTheWindowCloses_data()
    {
        // Closing without a result gives mrCancel, while setting a result closes the window and
        // returns that result. The last row fails in FormShow, and the window still opens and
        // works as a modal one.
        QTest::addColumn<bool>("fromHandler");
        QTest::addColumn<bool>("setResult");
        QTest::addColumn<bool>("failingShow");
        QTest::addColumn<int>("expected");
        QTest::newRow("closed") << false << false << false << mrCancel;
        QTest::newRow("result set") << false << true << false << mrOk;
        QTest::newRow("shown by a handler") << true << false << false << mrCancel;
        QTest::newRow("FormShow fails") << true << false << true << mrCancel;
    }
    void showModalReturnsWhenTheWindowCloses()
    {
        QFETCH(bool, fromHandler);
        QFETCH(bool, setResult);
        QFETCH(bool, failingShow);
        QFETCH(int, expected);
        Application->CreateForm(TestForm1);
        Application->CreateForm(TestForm2);
        if (failingShow)
            TestForm2->onShow = [] { throw rtl::Exception(QStringLiteral("nincs kategória")); };
        TestForm1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(TestForm1));

        bool seenModal = false;
        // Armed before ShowModal, which blocks: the timer fires inside the modal loop and is what
        // ends it. Without it the test would hang.
        QTimer::singleShot(0, TestForm2, [&] {
            // The state exists only while the window is up, so it is stored here and checked after
            // ShowModal has returned.
            seenModal = QApplication::activeModalWidget() == TestForm2 && TestForm2->isVisible() &&
                        TestForm2->showCount == 1;
            if (setResult)
                TestForm2->SetModalResult(mrOk);
            else
                TestForm2->Close();
        });
        // Stays at -1 if the handler that should call ShowModal never runs.
        int result = -1;
        // The mouse click returns only after the handler does, so the modal loop runs nested
        // within it and the result is set by the next line.
        if (fromHandler) {
            TestForm1->Button1->OnClick = [&] { result = TestForm2->ShowModal(); };
            QTest::mouseClick(TestForm1->Button1, Qt::LeftButton);
        } else {
            result = TestForm2->ShowModal();
        }

        QVERIFY(seenModal);
        QCOMPARE(result, expected);
        QVERIFY(!TestForm2->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // A failing FormShow is reported exactly once and does not come out of ShowModal;
        // otherwise there are no errors at all.
        QCOMPARE(errors, failingShow ? QStringList{"nincs kategória."} : QStringList{});
    }

    // FormShow runs when a hidden window appears, not at every Show(). The second Show() leaves
    // the count at 1, and closing and showing again makes it 2.
    void showingAVisibleWindowOnlyRaisesIt()
    {
        Application->CreateForm(TestForm1);
        Application->CreateForm(TestForm2);
        TestForm2->Show();
        TestForm1->Show();
        TestForm2->Show();
        QVERIFY(TestForm2->isVisible());
        QCOMPARE(TestForm2->showCount, 1);

        TestForm2->Close();
        TestForm2->Show();
        QCOMPARE(TestForm2->showCount, 2);
        // The window is visible at this point. ShowModal refuses by throwing to its caller, and
        // nothing goes to the error box.
        QVERIFY_THROWS_EXCEPTION(rtl::Exception, TestForm2->ShowModal());
    }

    void frameAndClientArea_data()
    {
        // The border style travels as an int, and the test casts it back to the enum.
        QTest::addColumn<int>("borderStyle");
        QTest::addColumn<bool>("withMenu");
        QTest::newRow("main window: single border and a menu") << int(bsSingle) << true;
        QTest::newRow("dialog border") << int(bsDialog) << false;
        QTest::newRow("sizeable with a menu") << int(bsSizeable) << true;
    }
    // The client area must keep the size it was given, whatever is added afterwards: a menu makes
    // the window taller and does not take room from the client.
    void frameAndClientArea()
    {
        QFETCH(int, borderStyle);
        QFETCH(bool, withMenu);
        Application->CreateForm(TestForm1);
        TForm* form = TestForm1;
        // The order of a window's constructor: size and border first, the menu after.
        form->SetClientSize(798, 556);
        // Set after the size on purpose: a fixed border pins the window's size, and the menu added
        // later still has to be able to enlarge it.
        form->SetBorderStyle(TFormBorderStyle(borderStyle));
        form->SetPosition(100, 80);
        TMainMenu* menu = nullptr;
        if (withMenu) {
            menu = new TMainMenu(form);
            auto* file = new TMenuItem(menu);
            file->SetCaption(QStringLiteral("File"));
            menu->Add(file);
            form->SetMenu(menu);
        }
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));

        // The menu's height depends on font and style, so it is read from the menu and not written
        // down as a number.
        const int menuHeight = withMenu ? menu->height() : 0;
        QVERIFY(!withMenu || menuHeight > 0);
        // With a menu 20 pixels high, say, the client starts at y = 20 and the window is 556 + 20
        // = 576 high. Without one both offsets are 0.
        QCOMPARE(form->Client()->geometry(), QRect(0, menuHeight, 798, 556));
        QCOMPARE(form->ClientWidth(), 798);
        QCOMPARE(form->ClientHeight(), 556);
        QCOMPARE(form->size(), QSize(798, 556 + menuHeight));
        if (withMenu)
            QCOMPARE(menu->geometry(), QRect(0, 0, 798, menuHeight));
        QCOMPARE(QPoint(form->Left(), form->Top()), QPoint(100, 80));

        const bool fixed = borderStyle != bsSizeable;
        // A window that cannot be resized has equal minimum and maximum sizes; only the sizeable
        // border leaves them apart.
        QCOMPARE(form->minimumSize() == form->maximumSize(), fixed);
        const Qt::WindowFlags flags = form->windowFlags();
        if (fixed)
            QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // A single border may be minimised but not maximised, while a dialog border allows neither
        // and keeps only its close button.
        if (borderStyle == bsSingle)
            QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        if (borderStyle == bsDialog)
            QVERIFY(!(flags & Qt::WindowMinimizeButtonHint) && (flags & Qt::WindowCloseButtonHint));
    }

    void windowsUseTheDesignFontAndFace()
    {
        Application->CreateForm(TestForm1);
        // font() gives the family that was asked for, not the face drawn with. That is why the
        // real face is looked up separately through QFontInfo below.
        QCOMPARE(TestForm1->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(TestForm1->Button1->font().pixelSize(), 11);
        // The window's background has the colour of the button face.
        QCOMPARE(TestForm1->palette().color(QPalette::Window), TestForm1->palette().color(QPalette::Button));
        // The substitution finds a real sans face, not whatever the font database falls back to.
        const QString face = QFontInfo(MsSansSerif(11)).family();
        QVERIFY2(QStringList({"Liberation Sans", "Arimo", "DejaVu Sans"}).contains(face), qPrintable(face));
    }

    void labelAutoSizeFollowsItsText_data()
    {
        QTest::addColumn<bool>("autoSize");
        QTest::newRow("autosize") << true;
        QTest::newRow("fixed") << false;
    }
    void labelAutoSizeFollowsItsText()
    {
        // Both rows start from the same 32 by 13 bounds, so the width alone shows what autosize
        // does.
        QFETCH(bool, autoSize);
        Application->CreateForm(TestForm1);
        auto* label = new TLabel(TestForm1->Client());
        label->SetBounds(24, 48, 32, 13);
        label->SetAutoSize(autoSize);
        label->SetCaption(QStringLiteral("Kint lévő filmek"));

        const int textWidth = label->fontMetrics().horizontalAdvance(label->Caption());
        // Guards the test itself: if the text fitted into 32 pixels, a fixed label and a growing
        // one could look alike.
        QVERIFY(textWidth > 32);
        // Only the width follows the text. Position and height stay as set, autosize or not.
        QCOMPARE(label->geometry(), QRect(24, 48, autoSize ? textWidth : 32, 13));

        // A larger font widens it further; the family stays the window's.
        label->SetFontHeight(16);
        QCOMPARE(label->font().family(), TestForm1->font().family());
        QCOMPARE(label->font().pixelSize(), 16);
        // textWidth was measured with the smaller font. The autosized label has grown past it,
        // while the fixed one is still 32 wide, which is less, so the comparison equals autoSize
        // in both rows.
        QCOMPARE(label->width() > textWidth, autoSize);
        QCOMPARE(label->height(), 13);
    }

    // Order numbers are compared only among children of the same parent. The panels are ranked
    // first, then the controls inside each, so Grid (panel2, 0) comes before Filmek (panel3, 0).
    void tabOrderRunsByTheSettingsWithinEachParent()
    {
        Application->CreateForm(TestForm1);
        QWidget* client = TestForm1->Client();
        // Built in an order unlike the tab order, as windows are.
        auto* panel3 = new TPanel(client);
        panel3->SetTabOrder(2);
        auto* panel2 = new TPanel(client);
        panel2->SetTabOrder(1);
        auto* panel1 = new TPanel(client);
        // This panel comes first but is left empty, so the chain has to pass over it to the next
        // one.
        panel1->SetTabOrder(0);
        auto button = [](QWidget* parent, const char* name, int order) {
            auto* b = new TButton(parent);
            b->setObjectName(QString::fromLatin1(name));
            b->SetTabOrder(order);
            return b;
        };
        // The numbers may have gaps and come in any order: 3, 0, 1 here gives Filmek, Ugyfelek,
        // Kilep, and 4, 1, 6, 0 in panel2 gives Grid, Uj, Kereses, Edit1.
        button(panel3, "Kilep", 3);
        button(panel3, "Filmek", 0);
        button(panel3, "Ugyfelek", 1);
        button(panel2, "Kereses", 4);
        button(panel2, "Uj", 1);
        auto* edit = new TEdit(panel2);
        edit->setObjectName(QStringLiteral("Edit1"));
        edit->SetTabOrder(6);
        auto* grid = new TEdit(panel2);
        grid->setObjectName(QStringLiteral("Grid"));
        grid->SetTabOrder(0);
        auto* label = new TLabel(panel2);
        label->SetCaption(QStringLiteral("Nyilvántartás"));
        // Called after the last control is built and numbered, because it orders the children that
        // exist by then.
        TestForm1->ApplyTabOrder();

        const QStringList expected{"Grid", "Uj", "Kereses", "Edit1", "Filmek", "Ugyfelek", "Kilep"};
        QStringList chain;
        // Qt's focus chain is a ring, so the walk starts at Grid and ends on coming back to it. It
        // also passes widgets that are not in the expected list, such as panels and the label, and
        // these are left out.
        QWidget* w = panel2->findChild<QWidget*>(QStringLiteral("Grid"));
        do {
            if (expected.contains(w->objectName()))
                chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w->objectName() != QStringLiteral("Grid"));
        QCOMPARE(chain, expected);
        Q_UNUSED(panel1);
        Q_UNUSED(label);
    }

    void menuItemsRunTheirHandlers()
    {
        Application->CreateForm(TestForm1);
        auto* menu = new TMainMenu(TestForm1);
        auto* file = new TMenuItem(menu);
        file->SetCaption(QStringLiteral("File"));
        menu->Add(file);
        // A submenu's entry is built with its parent item and still has to be added to it, just as
        // top items are added to the menu.
        auto* exitItem = new TMenuItem(file);
        exitItem->SetCaption(QStringLiteral("Kilépés"));
        file->Add(exitItem);
        auto* about = new TMenuItem(menu);
        about->SetCaption(QStringLiteral("R&D"));
        menu->Add(about);
        TestForm1->SetMenu(menu);

        QCOMPARE(menu->actions().size(), 2);
        // The item in the menu bar opens the very menu its TMenuItem holds, and the entry added to
        // that item is the only action in there.
        QCOMPARE(menu->actions().at(0)->menu(), file->Menu());
        QCOMPARE(file->Menu()->actions(), QList<QAction*>{exitItem->Action()});
        // No accelerators: an ampersand is shown as it is.
        QCOMPARE(about->Action()->text(), QStringLiteral("R&&D"));

        int runs = 0;
        exitItem->OnClick = [&] {
            ++runs;
            throw rtl::Exception(QStringLiteral("kilépés"));
        };
        // trigger() is the user's way in and Click() the code's. Either way the handler runs once
        // and its exception is reported without reaching this test, hence 2 runs and 2 errors.
        exitItem->Action()->trigger();
        exitItem->Click();
        QCOMPARE(runs, 2);
        QCOMPARE(errors, (QStringList{"kilépés.", "kilépés."}));
    }

    void runEndsWhenTheMainWindowClosesAndDestroysEverything()
    {
        std::vector<QString> log;
        destroyLog = &log;
        // The module is created first but does not become the main form; that is the first window,
        // MainLogged.
        Application->CreateDataModule(TestModule);
        Application->CreateForm(MainLogged);
        Application->CreateForm(OtherLogged);
        // Both windows got the same caption from their constructor, so they are renamed to be told
        // apart in the log.
        MainLogged->SetCaption(QStringLiteral("main"));
        OtherLogged->SetCaption(QStringLiteral("other"));
        QVERIFY(Application->MainForm() == MainLogged);

        // A modeless window still shown at the end goes with the rest.
        QTimer::singleShot(0, [] {
            // Runs inside Run's event loop. The other window is shown first, so it is still open
            // when the main window's closing ends the loop.
            OtherLogged->Show();
            MainLogged->close();
        });
        // By the time Run returns, everything has been destroyed, so the log is complete and the
        // pointer to it can be cleared. cleanup then finds no window or module that would write to
        // it.
        QCOMPARE(Application->Run(), 0);
        destroyLog = nullptr;

        // Destruction runs backwards through the order of creation, so the module, created first,
        // outlives the windows that might use it.
        QCOMPARE(log, (std::vector<QString>{"other", "main", "module"}));
        QCOMPARE(MainLogged, nullptr);
        QCOMPARE(OtherLogged, nullptr);
        QCOMPARE(TestModule, nullptr);
    }

    void waitCursorsNest()
    {
        {
            // Each object holds the wait cursor for its own scope. The end of the inner one must
            // not bring back the normal cursor while the outer one still lives; only when both are
            // gone is no override cursor left.
            TWaitCursor outer;
            {
                TWaitCursor inner;
            }
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
