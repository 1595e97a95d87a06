#pragma once
// The windows were drawn for "MS Sans Serif"; it falls back to a metric-compatible sans where the
// system has one, else to the system's sans.

#include <QFont>

namespace forms {

QFont MsSansSerif(int pixelHeight);

} // namespace forms
