// The message dialog and the default error box, answered in advance and driven from the keyboard
// as a user would (a timer acts on the box once it is up).

#include "forms/Dialogs.h"
#include "forms/Forms.h"
#include "rtl/Exception.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace forms;

namespace {

// Runs action on the modal box once it is up, from inside the box's own event loop.
template <class Action> void onceTheBoxIsUp(Action action)
{
    // The zero timer fires only once an event loop runs, so this has to be called before the call
    // that shows the box. That call blocks until the action closes the box, which is why the
    // action may hold references to the caller's locals.
    QTimer::singleShot(0, [action] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        action(box);
    });
}

// Lists the captions in the order the box gives its buttons, with the ampersands that mark their
// access keys.
QStringList captionsOf(const QMessageBox* box)
{
    QStringList captions;
    for (QAbstractButton* b : box->buttons())
        captions << b->text();
    return captions;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // QTEST_MAIN has already built the QApplication, so Application is initialized with no
    // arguments of its own.
    void initTestCase()
    {
        int argc = 0;
        Application->Initialize(argc, nullptr);
    }
    // The history outlives a test case. Clearing it after each one lets the next count its
    // questions from index 0.
    void cleanup() { MessageDlgClearHistory(); }

    void answeredInAdvanceWithoutShowing()
    {
        // Answers are used up in the order they were set: mrYes goes to the first question, mrNo
        // to the second. No timer is armed here, so a box that did come up would block the test.
        MessageDlgSetNextAnswer(mrYes);
        MessageDlgSetNextAnswer(mrNo);
        QCOMPARE(MessageDlg(QStringLiteral("Tényleg törli a bejegyzést?"), mtConfirmation,
                            TMsgDlgButtons() << mbYes << mbNo, 0),
                 mrYes);
        // The only button is OK, yet the result is mrNo: an answer set in advance is returned as
        // it is, not matched against the buttons.
        QCOMPARE(MessageDlg(QStringLiteral("Második"), mtWarning, {mbOK}, 0), mrNo);

        const auto& asked = MessageDlgHistory();
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[0].msg, QStringLiteral("Tényleg törli a bejegyzést?"));
        QCOMPARE(asked[0].type, mtConfirmation);
        QVERIFY(asked[0].buttons == (TMsgDlgButtons{mbYes, mbNo}));
        QCOMPARE(asked[1].type, mtWarning);
        QVERIFY(asked[1].buttons == TMsgDlgButtons{mbOK});
    }

    void confirmationLooksAsTheWindowsExpect()
    {
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList captions;
        QString text;
        QPoint centreOffset;
        // Everything is copied out while the box is up and compared after MessageDlg returns, when
        // the box is closed.
        onceTheBoxIsUp([&](QMessageBox* box) {
            title = box->windowTitle();
            icon = box->icon();
            captions = captionsOf(box);
            text = box->text();
            // Measured with the frame, against the screen's area without task bars, so (0, 0)
            // means the whole window is centred.
            centreOffset = box->frameGeometry().center() - box->screen()->availableGeometry().center();
            box->close();
        });
        MessageDlg(QStringLiteral("Tényleg törli a bejegyzést?"), mtConfirmation, {mbYes, mbNo}, 0);

        QCOMPARE(title, QStringLiteral("Confirm"));
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(captions, (QStringList{"&Yes", "&No"}));
        QCOMPARE(text, QStringLiteral("Tényleg törli a bejegyzést?"));
        QCOMPARE(centreOffset, QPoint(0, 0));
    }

    void answeredFromTheKeyboard_data()
    {
        // Enter takes the first button, while Escape and the close box take the refusing one: No
        // for Yes/No, Cancel for OK/Cancel.
        QTest::addColumn<bool>("okCancel");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("expected");
        QTest::newRow("Yes/No, Enter") << false << "Enter" << mrYes;
        QTest::newRow("Yes/No, Escape") << false << "Escape" << mrNo;
        QTest::newRow("Yes/No, close box") << false << "close box" << mrNo;
        QTest::newRow("Yes/No, click No") << false << "click second" << mrNo;
        QTest::newRow("OK/Cancel, Enter") << true << "Enter" << mrOk;
        QTest::newRow("OK/Cancel, Escape") << true << "Escape" << mrCancel;
    }
    void answeredFromTheKeyboard()
    {
        QFETCH(bool, okCancel);
        QFETCH(QString, answer);
        QFETCH(int, expected);
        // The second button is picked by its place, index 1, which is No in the row that clicks
        // it.
        onceTheBoxIsUp([answer](QMessageBox* box) {
            if (answer == "Enter")
                QTest::keyClick(box, Qt::Key_Return);
            else if (answer == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (answer == "close box")
                box->close();
            else
                box->buttons().at(1)->click();
        });
        const TMsgDlgButtons buttons =
            okCancel ? TMsgDlgButtons{mbOK, mbCancel} : TMsgDlgButtons{mbYes, mbNo};
        QCOMPARE(MessageDlg(QStringLiteral("Kérdés"), mtConfirmation, buttons, 0), expected);
    }

    void errorBoxIsModalWithTheProgramsTitle()
    {
        // The button has no parent to delete it, so the unique_ptr owns it.
        auto* button = new TButton(nullptr);
        std::unique_ptr<TButton> owner(button);
        button->OnClick = [] { throw rtl::Exception(QStringLiteral("Hiba 12")); };

        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList captions;
        onceTheBoxIsUp([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            captions = captionsOf(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The exception does not leave Click: it is shown in the box, and Click returns once
        // Return has closed that. No error box hook is set in this program, so the real box
        // appears.
        button->Click();

        QCOMPARE(title, QStringLiteral("tst_dialogs"));
        QCOMPARE(title, Application->Title());
        // The message ends in a digit, so a full stop is added: "Hiba 12" becomes "Hiba 12."
        QCOMPARE(text, QStringLiteral("Hiba 12."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(captions, QStringList{"OK"});
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
