#include "Unit12.h"

TForm12* Form12 = nullptr;

TForm12::TForm12()
    : TTableEditor({.caption = QStringLiteral("Az árkategóriák módosítása"),
                    .clientWidth = 447,
                    .clientHeight = 351,
                    .left = 234,
                    .top = 165,
                    .tableName = QStringLiteral("PENZUGY"),
                    .title = {24, 8, 205, 20},
                    .grid = {32, 72, 385, 217},
                    .navigator = {80, 304, 270, 25}})
{
}
