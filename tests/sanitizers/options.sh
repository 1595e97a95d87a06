# shellcheck shell=bash
# The sanitizers' options for the tests of a QUENDRA_SANITIZE build (scripts/ci sources it; source it
# before ctest to do the same by hand). Any report fails its test: ASan stops at the first error,
# UBSan's checks are built not to recover and print where they fired, and a leak fails the program
# at its end, except those lsan.supp names.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The suppressions used are not listed: a program whose error output is checked stays quiet.
export LSAN_OPTIONS=suppressions=$here/lsan.supp:print_suppressions=0
