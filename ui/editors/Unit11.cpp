#include "Unit11.h"

TForm11* Form11 = nullptr;

TForm11::TForm11()
    : TTableEditor({.caption = QStringLiteral("Regisztrált ügyfél adatainak módosítása"),
                    .clientWidth = 610,
                    .clientHeight = 367,
                    .left = 192,
                    .top = 107,
                    .tableName = QStringLiteral("TAGOK"),
                    .title = {32, 8, 294, 20},
                    .grid = {40, 88, 529, 177},
                    .navigator = {104, 288, 450, 33}})
{
}
