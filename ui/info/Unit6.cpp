/*
 * Fills a fixed-size dialog with constant captions and nothing else: it has no handlers of its
 * own, reads no data and keeps no state, so the constructor is all there is to change. Form1's
 * menu brings up the same instance each time.
 */
#include "Unit6.h"

using namespace forms;

TForm6* Form6 = nullptr;

TForm6::TForm6()
{
    SetCaption(QStringLiteral("Névjegy"));
    SetBorderStyle(bsDialog);
    SetClientSize(321, 162);
    SetPosition(192, 107);
    QWidget* c = Client();
    Label1 = NewLabel(c, QStringLiteral("Quendra nyilvántartó rendszer"), {16, 8, 0, 16}, 13);
    Label9 = NewLabel(c, QStringLiteral("v 1.0"), {16, 32, 24, 13}, 11);
    Label3 = NewLabel(c, QStringLiteral("A programot készítették:"), {176, 40, 115, 13}, 11);
    Label4 = NewLabel(c, QStringLiteral("Terv: Quendra"), {224, 64, 0, 13}, 11);
    Label5 = NewLabel(c, QStringLiteral("Kód: Quendra"), {224, 80, 0, 13}, 11);
    Label6 = NewLabel(c, QStringLiteral("Adatok: Quendra"), {224, 96, 0, 13}, 11);
    Label7 = NewLabel(c, QStringLiteral("Teszt: Quendra"), {224, 112, 0, 13}, 11);
    Label8 = NewLabel(c, QStringLiteral("Súgó: Quendra"), {224, 128, 0, 13}, 11);
}
