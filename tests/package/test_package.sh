#!/usr/bin/env bash
# The Debian package as `make package` builds it: its control data, its files unpacked with
# dpkg -x into a temporary root, its menu entry, and its launcher started from that root on fresh
# data folders. The program runs on a private Xvfb display rather than the offscreen platform,
# so that its windows can be seen from outside: the main window appears only after every
# window's start-up has run, and a start-up error shows the error box (titled "quendra", after
# the program's file) instead.
#
# usage: test_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate isql-fb Xvfb xwininfo xprop; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

work=$(mktemp -d)
work=$(readlink -f "$work")
xvfb=
pid=
cleanup() {
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
    [ -z "$xvfb" ] || kill -TERM "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Nothing of the user's may be touched: no data folder of theirs, no lock folder shared with
# their programs. The program, quendra-createdb and isql-fb meet in this test's lock folder.
unset QUENDRA_HOME XDG_DATA_HOME MAKEFLAGS MFLAGS MAKELEVEL
export HOME=$work/user
export FIREBIRD_LOCK=$work/lock
mkdir "$HOME" "$FIREBIRD_LOCK"

# A display of the test's own, at a number other sessions are unlikely to use. -noreset: an X
# server resets itself whenever its last client leaves, and a program started while it does (on a
# busy machine, after the previous one was stopped) cannot connect.
for n in $(shuf -i 200-899 -n 20); do
    [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] || continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 300); do
        kill -0 "$xvfb" 2>/dev/null || break
        xwininfo -root -display ":$n" >/dev/null 2>&1 && break 2
        sleep 0.1
    done
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=
done
[ -n "$xvfb" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$n
export QT_QPA_PLATFORM=xcb

# --- The package ---------------------------------------------------------------------------

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
debs=("$work"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "one package expected, found: ${debs[*]}"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }

[ "$(field Package)" = quendra ] || fail "package name $(field Package)"
[ "${deb##*/}" = "quendra_$(field Version)_$(dpkg --print-architecture).deb" ] || fail "file name ${deb##*/}"
# Computed by dpkg-shlibdeps from what the programs link, and listed for what they load.
depends=", $(field Depends),"
for needed in libqt6widgets6 libfbclient2 libstdc++6 firebird3.0-server-core qt6-qpa-plugins; do
    [[ $depends == *", $needed "* || $depends == *", $needed,"* ]] || fail "Depends lacks $needed: ${depends:2:-1}"
done

root=$work/root
dpkg -x "$deb" "$root"
launcher=$root/usr/bin/quendra
createdb=$root/usr/bin/quendra-createdb
program=$root/usr/lib/quendra/quendra
shared=$root/usr/share/quendra
for f in "$launcher" "$createdb" "$program"; do
    [ -x "$f" ] || fail "not installed: ${f#"$root"}"
done
for f in schema.sql demo.sql quendra.ini.example; do
    cmp -s "$source/data/$f" "$shared/$f" || fail "not installed as it is: data/$f"
done
queries=()
for f in "$source"/sql-select/*.sql; do
    queries+=("${f##*/}")
    cmp -s "$f" "$shared/sql-select/${f##*/}" || fail "not installed as it is: sql-select/${f##*/}"
done
if [ -f "$source/Qnd.rtf" ]; then
    cmp -s "$source/Qnd.rtf" "$shared/Qnd.rtf" || fail "not installed as it is: Qnd.rtf"
fi
[ -f "$root/usr/share/icons/hicolor/scalable/apps/quendra.svg" ] || fail "no icon"
desktop=$root/usr/share/applications/quendra.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=quendra' "$desktop" && grep -qx 'Icon=quendra' "$desktop" || fail "menu entry: Exec or Icon"

# --- Starting the program through the launcher ---------------------------------------------

# shown TITLE: whether a window of that title, of the program started last, is on the screen.
shown() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk -v title="\"$1\":" '$2 == title { print $1 }'); do
        [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null)" = "_NET_WM_PID(CARDINAL) = $pid" ] || continue
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    done
    return 1
}

# launch AWAITED OTHER NAME DIR COMMAND...: runs COMMAND (the launcher, perhaps under env) in DIR
# and waits for its window titled AWAITED; the program keeps running, its process in $pid. A window
# titled OTHER first, or the program's end, fails the test. The main window is "Quendra", the
# error box "quendra" (after the program's file).
launch() {
    local awaited=$1 other=$2 name=$3 dir=$4
    shift 4
    (cd "$dir" && exec "$@") >"$work/$name.log" 2>&1 &
    pid=$!
    for _ in $(seq 1500); do
        if ! kill -0 "$pid" 2>/dev/null; then
            cat "$work/$name.log" >&2
            fail "$name: the program ended during start-up"
        fi
        shown "$other" && fail "$name: a window \"$other\" during start-up"
        shown "$awaited" && return 0
        sleep 0.2
    done
    fail "$name: no window \"$awaited\""
}

# start NAME DIR COMMAND...: the main window, no error box.
start() { launch Quendra quendra "$@"; }

# refused NAME DIR COMMAND...: the error box of a start-up that cannot go on, no main window.
refused() { launch quendra Quendra "$@"; }

# running_in DIR DATABASE: the running program is the installed one, works in DIR, has DATABASE open.
running_in() {
    [ "$(readlink "/proc/$pid/exe")" = "$program" ] || fail "not the installed program: $(readlink "/proc/$pid/exe")"
    [ "$(readlink "/proc/$pid/cwd")" = "$1" ] || fail "works in $(readlink "/proc/$pid/cwd"), not in $1"
    local fd
    for fd in /proc/"$pid"/fd/*; do
        [ "$(readlink "$fd")" = "$2" ] && return 0
    done
    fail "$2 is not open"
}

# stop: ends the program at once. SIGTERM would end it through its normal exit, which commits;
# SIGKILL is enough here, as every check has been made and the run has nothing to commit.
stop() {
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

# sql DATABASE STATEMENT: the statement's rows, one a line, trimmed.
sql() {
    printf 'set heading off;\n%s;\n' "$2" | isql-fb -user sysdba -q "$1" |
        sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d'
}

tables() {
    sql "$1" "select rdb\$relation_name from rdb\$relations where coalesce(rdb\$system_flag, 0) = 0 order by 1" |
        tr '\n' ' '
}

rows() {
    sql "$1" "select (select count(*) from filmek) + (select count(*) from fkategoria)
        + (select count(*) from tagok) + (select count(*) from penzugy)
        + (select count(*) from kolcsonzes) from rdb\$database"
}

# has_installed_copies HOME: the query files and the guide are there as installed.
has_installed_copies() {
    local q
    for q in "${queries[@]}"; do
        cmp -s "$shared/sql-select/$q" "$1/sql-select/$q" || fail "$1/sql-select/$q is not the installed copy"
    done
    [ ! -f "$shared/Qnd.rtf" ] || cmp -s "$shared/Qnd.rtf" "$1/Qnd.rtf" || fail "$1/Qnd.rtf is not the installed copy"
}

# First start in a new folder named by QUENDRA_HOME: filled, private, a new empty database.
home=$work/shop-home
start first "$work" env QUENDRA_HOME="$home" "$launcher"
running_in "$home" "$home/database.gdb"
stop
[ "$(stat -c %a "$home")" = 700 ] || fail "data folder mode $(stat -c %a "$home")"
has_installed_copies "$home"
[ ! -e "$home/database.gdb.part" ] || fail "database.gdb.part left behind"
[ "$(tables "$home/database.gdb")" = "FILMEK FKATEGORIA KOLCSONZES PENZUGY TAGOK " ] ||
    fail "tables: $(tables "$home/database.gdb")"
[ "$(rows "$home/database.gdb")" = 0 ] || fail "a new database with rows"

# Second start: the shop's changed query and its data stay; a removed query file comes back.
changed=$'SELECT find, fcim, fev, fkatind\nFROM filmek\nORDER BY fcim\n'
printf '%s' "$changed" >"$home/sql-select/filmek.sql"
rm "$home/sql-select/tagok.sql"
sql "$home/database.gdb" "insert into fkategoria values (1, 'Comedy'); commit" >/dev/null
start second "$work" env QUENDRA_HOME="$home" "$launcher"
running_in "$home" "$home/database.gdb"
stop
[ "$(cat "$home/sql-select/filmek.sql")" = "${changed%$'\n'}" ] || fail "the changed filmek.sql was replaced"
cmp -s "$shared/sql-select/tagok.sql" "$home/sql-select/tagok.sql" || fail "tagok.sql not restored"
[ "$(rows "$home/database.gdb")" = 1 ] || fail "the shop's data is gone"

# Without QUENDRA_HOME the folder is XDG_DATA_HOME's (made with its parents); --demo fills it.
home=$work/xdg/quendra
start demo "$work" env XDG_DATA_HOME="$work/xdg" "$launcher" --demo
running_in "$home" "$home/database.gdb"
stop
has_installed_copies "$home"
[ "$(sql "$home/database.gdb" 'select count(*) from filmek')" -gt 0 ] || fail "--demo: no films"

# A folder that holds sql-select/ is worked in as it is; no data folder is made.
shop=$work/counter
mkdir -p "$shop"
cp -r "$shared/sql-select" "$shop/"
[ ! -f "$shared/Qnd.rtf" ] || cp "$shared/Qnd.rtf" "$shop/"
"$createdb" "$shop/database.gdb" >/dev/null
start workdir "$shop" env QUENDRA_HOME="$work/unused" "$launcher"
running_in "$shop" "$shop/database.gdb"
stop
[ ! -e "$work/unused" ] || fail "a data folder was made for a working folder"

# Neither variable set: ~/.local/share/quendra. Its quendra.ini names another database, which
# is opened; no database.gdb is made. The name is taken as written, ',' and ';' included.
home=$HOME/.local/share/quendra
mkdir -p "$home"
elsewhere="$work/else where;2,b.gdb"
"$createdb" "$elsewhere" >/dev/null
printf '; the shop'"'"'s own file\r\n[Database]\r\nName=%s\r\nUser=sysdba\r\n' "$elsewhere" >"$home/quendra.ini"
start ini "$work" "$launcher"
running_in "$home" "$elsewhere"
stop
[ ! -e "$home/database.gdb" ] || fail "database.gdb made beside a quendra.ini that names another"

# The same quendra.ini saved as UTF-16 with its byte-order mark (Windows' Notepad's "Unicode") is
# read as well.
rm "$home/quendra.ini"
{
    printf '\xff\xfe'
    printf '[Database]\r\nName=%s\r\n' "$elsewhere" | iconv -f UTF-8 -t UTF-16LE
} >"$home/quendra.ini"
start utf16 "$work" "$launcher"
running_in "$home" "$elsewhere"
stop
[ ! -e "$home/database.gdb" ] || fail "database.gdb made beside a UTF-16 quendra.ini that names another"

# A quendra.ini that cannot be read (UTF-16 without its mark, naming a server) makes no database:
# the program says why in its box and shows no window.
home=$work/unreadable
mkdir -m 700 "$home"
printf '[Database]\r\nName=server/3050:/srv/quendra/database.gdb\r\n' | iconv -f UTF-8 -t UTF-16LE >"$home/quendra.ini"
refused unreadable "$work" env QUENDRA_HOME="$home" "$launcher"
stop
[ ! -e "$home/database.gdb" ] && [ ! -e "$home/database.gdb.part" ] ||
    fail "a database made beside a quendra.ini that cannot be read"
grep -q "quendra.ini” beállításfájl nem olvasható" "$work/unreadable.log" ||
    fail "the launcher did not say why: $(cat "$work/unreadable.log")"

echo "package ${deb##*/}: built, unpacked, started"
