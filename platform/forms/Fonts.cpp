/*
 * Builds a font from the family name and a pixel height, registering the substitute families on
 * the first call.
 */
#include "Fonts.h"

#include <QStringList>

namespace forms {

QFont MsSansSerif(int pixelHeight)
{
    // The static's initialiser runs once, so later calls do not append the same substitutes to
    // Qt's table again.
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                               QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace forms
