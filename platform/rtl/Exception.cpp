/*
 * Hands errors to one replaceable reporter, or prints them to stderr while none is set.
 */
#include "Exception.h"

#include <cstdio>

namespace rtl {

namespace {
ErrorReporter& reporter()
{
    // Built on first use, whatever the order of static initialisation.
    static ErrorReporter r;
    return r;
}
} // namespace

void SetErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

void ReportError(const Exception& e)
{
    if (reporter())
        reporter()(e);
    else
        std::fprintf(stderr, "%s\n", e.what());
}

} // namespace rtl
