#!/usr/bin/env bash
# Widget code needs no Firebird client: none of the programs given loads libfbclient, directly or
# through another library.
set -uo pipefail
status=0
for program in "$@"; do
    libraries=$(ldd "$program") || { echo "ldd cannot read $program" >&2; exit 1; }
    if ! grep -q 'libQt6Widgets' <<<"$libraries"; then
        echo "ldd lists no Qt Widgets for $program: the check would prove nothing" >&2
        exit 1
    fi
    if grep -i 'libfbclient' <<<"$libraries"; then
        echo "$program loads the Firebird client" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "no Firebird client in: $*"
exit $status
