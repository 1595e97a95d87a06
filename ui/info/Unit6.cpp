#include "Unit6.h"

using namespace forms;

TForm6* Form6 = nullptr;

namespace {
TLabel* label(QWidget* parent, const QString& caption, int left, int top, int width, int height, int fontHeight)
{
    auto* l = new TLabel(parent);
    l->SetBounds(left, top, width, height);
    l->SetFontHeight(fontHeight);
    l->SetAutoSize(true);
    l->SetCaption(caption);
    return l;
}
} // namespace

TForm6::TForm6()
{
    SetCaption(QStringLiteral("Névjegy"));
    SetBorderStyle(bsDialog);
    SetClientSize(321, 162);
    SetPosition(192, 107);
    QWidget* c = Client();
    Label1 = label(c, QStringLiteral("Quendra nyilvántartó rendszer"), 16, 8, 0, 16, 13);
    Label9 = label(c, QStringLiteral("v 1.0"), 16, 32, 24, 13, 11);
    Label3 = label(c, QStringLiteral("A programot készítették:"), 176, 40, 115, 13, 11);
    Label4 = label(c, QStringLiteral("Terv: Quendra"), 224, 64, 0, 13, 11);
    Label5 = label(c, QStringLiteral("Kód: Quendra"), 224, 80, 0, 13, 11);
    Label6 = label(c, QStringLiteral("Adatok: Quendra"), 224, 96, 0, 13, 11);
    Label7 = label(c, QStringLiteral("Teszt: Quendra"), 224, 112, 0, 13, 11);
    Label8 = label(c, QStringLiteral("Súgó: Quendra"), 224, 128, 0, 13, 11);
}
