#!/usr/bin/env bash
# An ordinary user creates and opens an embedded database although /tmp/firebird belongs to
# another account (as it does once the Firebird server package is installed): Quendra picks a
# lock folder of the user's own. Needs root to become another user; skipped otherwise.
set -euo pipefail
createdb=$1
[ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null || exit 77
user=nobody
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 0777 "$dir"
mkdir -p /tmp/firebird && chmod 0770 /tmp/firebird
if [ "$(stat -c %u /tmp/firebird)" -eq "$(id -u "$user")" ]; then exit 77; fi
# A copy the user can run wherever the build tree lies.
cp "$createdb" "$dir/quendra-createdb"
runuser -u "$user" -- env -u FIREBIRD_LOCK HOME="$dir" "$dir/quendra-createdb" "$dir/database.gdb" --demo
test -s "$dir/database.gdb"
# The folder it chose is the user's own.
test -d "/tmp/firebird-$(id -u "$user")"
test "$(stat -c %U "/tmp/firebird-$(id -u "$user")")" = "$user"
