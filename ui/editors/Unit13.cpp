#include "Unit13.h"

TForm13* Form13 = nullptr;

TForm13::TForm13()
    : TTableEditor({.caption = QStringLiteral("Kölcsönzés adatainak módosítása"),
                    .clientWidth = 688,
                    .clientHeight = 374,
                    .left = 192,
                    .top = 107,
                    .tableName = QStringLiteral("KOLCSONZES"),
                    .title = {24, 8, 252, 20},
                    .grid = {16, 72, 649, 217},
                    .navigator = {184, 304, 290, 33}})
{
}
