// Round trips per user action for a desk 25 ms (each way) from its server: the program runs here,
// whole, against a generated shop of 10,000 rentals on a private loopback server, through a
// forwarder that holds every packet 25 ms in each direction and counts the times the desk waits
// for an answer. Prints one line per action: round trips and the time the action took.
//
//   bench_roundtrips [delay-ms-each-way=25]

#include "Forwarder.h"
#include "Program.h"
#include "ServerBench.h"
#include "Unit1.h"
#include "Unit11.h"
#include "Unit12.h"
#include "Unit13.h"
#include "Unit3.h"
#include "Unit8.h"
#include "Unit9.h"
#include "forms/Dialogs.h"
#include "forms/Forms.h"
#include "rtl/Exception.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

using namespace forms;
using namespace dbctrls;

namespace {

QStringList errors;

void measure(Forwarder& forwarder, const char* action, const std::function<void()>& run)
{
    errors.clear();
    forwarder.resetCount();
    QElapsedTimer timer;
    timer.start();
    run();
    const qint64 ms = timer.elapsed();
    // Padded by characters, not bytes: the actions are Hungarian.
    const QString name = QString::fromUtf8(action).leftJustified(44);
    std::printf(
        "| %s | %5d | %6lld ms |%s\n", qPrintable(name), forwarder.roundTrips(), ms,
        errors.isEmpty() ? "" : qPrintable(QStringLiteral(" errors: ") + errors.join(QStringLiteral("; "))));
    std::fflush(stdout);
}

// Runs `inside` once the modal window that `show` opens is up, then closes that window.
void withModal(TForm* form, const std::function<void()>& show, const std::function<void()>& inside = {})
{
    QTimer::singleShot(0, [form, inside] {
        if (inside)
            inside();
        if (form->isVisible())
            form->Close();
    });
    show();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    forms::Application->Initialize(argc, argv);
    const int delay = QApplication::arguments().value(1, QStringLiteral("25")).toInt();

    ServerBenchShop shop(10000);
    if (!shop.ready())
        return 1;
    Forwarder forwarder(shop.server.port.toInt(), std::chrono::milliseconds(delay));
    if (!forwarder.start())
        return 1;
    shop.setUpDesk(QString::number(forwarder.port()));
    QDir::setCurrent(shop.shopDir);
    // A shop's first start counts its index statistics once (SchemaUpgrade.h): the start measured
    // is an ordinary day's.
    CreateProgram();
    DestroyProgram();
    SetErrorBoxHook([](const QString& text) { errors << text; });
    rtl::SetErrorReporter([](const rtl::Exception& e) { errors << e.Message(); });

    std::printf("Round trips per action, %d ms each way (%d rentals)\n\n", delay, 10000);
    std::printf("| %-44s | %5s | %9s |\n|%s|%s|%s|\n", "action", "trips", "time",
                "----------------------------------------------", "-------", "-----------");
    measure(forwarder, "start-up (connect, films view, every window)", [] { CreateProgram(); });
    struct View {
        const char* name;
        TButton* button;
    };
    const View views[] = {
        {"view: Filmek", Form1->Button1},          {"view: Ügyfelek", Form1->Button2},
        {"view: Film kategóriák", Form1->Button5}, {"view: Ár kategóriák", Form1->Button6},
        {"view: Kölcsönzések", Form1->Button3},    {"view: Kint lévő filmek", Form1->Button11},
        {"view: Elmaradások", Form1->Button10}};
    for (const View& v : views)
        measure(forwarder, v.name, [&] { v.button->Click(); });
    for (const View& v : views)
        measure(forwarder, (QByteArray(v.name) + " (again)").constData(), [&] { v.button->Click(); });

    Form1->Button3->Click();
    measure(forwarder, "rental: Új felvétele … Felvesz … view listed", [] {
        withModal(
            Form9, [] { Form1->Button7->Click(); }, [] { Form9->Button1->Click(); });
    });
    measure(forwarder, "rental again", [] {
        withModal(
            Form9, [] { Form1->Button7->Click(); }, [] { Form9->Button1->Click(); });
    });
    Form1->Button3->Click();
    measure(forwarder, "Visszahozva", [] { Form1->Button14->Click(); });
    Form1->DBGrid1->setCurrentIndex(Form1->DBGrid1->model()->index(1, 0));
    measure(forwarder, "Visszahozva again", [] { Form1->Button14->Click(); });
    measure(forwarder, "Törlés (Yes)", [] {
        MessageDlgSetNextAnswer(mrYes);
        Form1->Button9->Click();
    });
    measure(forwarder, "Törlés again", [] {
        MessageDlgSetNextAnswer(mrYes);
        Form1->Button9->Click();
    });
    Form1->Edit1->SetText(QStringLiteral("nincs ilyen"));
    measure(forwarder, "search over 10,000 rentals (no match)", [] { Form1->Button13->Click(); });

    struct Editor {
        const char* name;
        TButton* view;
        TForm* form;
    };
    const Editor editors[] = {{"editor: Filmek (Módosítás, close, view)", Form1->Button1, Form8},
                              {"editor: Ügyfelek", Form1->Button2, Form11},
                              {"editor: Ár kategóriák", Form1->Button6, Form12},
                              {"editor: Kölcsönzések", Form1->Button3, Form13}};
    for (const Editor& e : editors) {
        e.view->Click();
        measure(forwarder, e.name, [&] { withModal(e.form, [] { Form1->Button8->Click(); }); });
    }
    Form12->Show();
    db::TIBTable* prices = Form12->IBTable1;
    prices->Edit();
    prices->Fields(2)->SetAsString(QStringLiteral("30"));
    measure(forwarder, "editor: post an edit (Ár kategóriák)",
            [] { Form12->DBNavigator1->BtnClick(nbPost); });
    prices->Edit();
    prices->Fields(2)->SetAsString(QStringLiteral("31"));
    measure(forwarder, "editor: post another edit", [] { Form12->DBNavigator1->BtnClick(nbPost); });
    Form12->Close();
    measure(forwarder, "exit (Kilép)", [] { Form1->Button4->Click(); });
    DestroyProgram();
    forwarder.stop();
    return 0;
}
