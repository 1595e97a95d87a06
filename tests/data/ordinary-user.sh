#!/usr/bin/env bash
# Which lock folder an ordinary user's embedded engine takes, for each state /tmp/firebird can be
# in: the user's own, someone else's open to all, the system server's with or without the user in
# its group, with lock files planted that the user cannot open. Each case runs as "nobody" in a
# private mount namespace whose /tmp is a folder of the test's own, so the machine's /tmp/firebird
# (perhaps the system server's) is never touched, and nothing is left behind.
# Needs root, to mount and to become another user; skipped otherwise.
set -euo pipefail
createdb=$1

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root, to mount and to run as another user"
command -v unshare >/dev/null && command -v setpriv >/dev/null || skip "needs unshare and setpriv (util-linux)"
unshare -m true 2>/dev/null || skip "cannot make a mount namespace here"

uid=$(id -u nobody)
gid=$(id -g nobody)
fbgid=$(getent group firebird | cut -d: -f3 || true)
machine_before=$(stat -c '%U:%G %a' /tmp/firebird 2>/dev/null || echo absent)
private_before=$(stat -c '%U:%G %a' "/tmp/firebird-$uid" 2>/dev/null || echo absent)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cp "$createdb" "$work/quendra-createdb"

# name | /tmp/firebird: owner:group mode, or absent | a root-owned 0600 file planted in it |
# nobody in group firebird | the folder the engine must use | a notice on stderr
cases=(
    "absent|absent||no|private|no"
    "own, 0700|nobody:nogroup 0700||no|standard|no"
    "own, writable by all|nobody:nogroup 0777||no|private|no"
    "root's, 1777|root:root 1777||no|private|no"
    "root's, 1777, fb_init planted|root:root 1777|fb_init|no|private|no"
    "root's, 0770|root:root 0770||no|private|no"
    "server's, user in its group|firebird:firebird 0770||yes|standard|no"
    "server's, user not in its group|firebird:firebird 0770||no|private|no"
    "server's, rename guard left by its maker|firebird:firebird 0770|fb_rename_guard|yes|standard|no"
    "server's, fb_init planted|firebird:firebird 0770|fb_init|yes|private|yes"
    "server's, writable by all|firebird:firebird 0777||yes|private|no"
    "own, fb_init planted|nobody:nogroup 0700|fb_init|no|private|yes"
)

# In a build with the sanitizers, their options reach the program run as "nobody" (which starts
# with an empty environment), the leak suppressions copied where that user can read them.
sanitizer_env=()
for var in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!var:-}" ] && sanitizer_env+=("$var=${!var}")
done
if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]+) ]]; then
    cp "${BASH_REMATCH[1]}" "$work/lsan.supp"
    chmod 0644 "$work/lsan.supp"
    sanitizer_env+=("LSAN_OPTIONS=${LSAN_OPTIONS/${BASH_REMATCH[1]}//mnt/lsan.supp}")
fi

failures=0
n=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name folder planted member expect notice <<<"$entry"
    n=$((n + 1))
    if [[ $folder == firebird:* || $member == yes ]] && [ -z "$fbgid" ]; then
        echo "skip: $name (no firebird account)"
        continue
    fi
    case_dir=$work/case$n
    mkdir -m 0755 "$case_dir"
    mkdir -m 1777 "$case_dir/tmp"
    mkdir -m 0777 "$case_dir/shop"
    if [ "$folder" != absent ]; then
        mkdir "$case_dir/tmp/firebird"
        chown "${folder% *}" "$case_dir/tmp/firebird"
        chmod "${folder#* }" "$case_dir/tmp/firebird"
        if [ -n "$planted" ]; then
            touch "$case_dir/tmp/firebird/$planted"
            chmod 0600 "$case_dir/tmp/firebird/$planted"
        fi
    fi
    groups=$gid
    [ "$member" = yes ] && groups=$gid,$fbgid
    rc=0
    unshare -m sh -c 'mount --bind "$1" /mnt && mount --bind "/mnt/$2/tmp" /tmp &&
        uid=$3 gid=$4 groups=$5 && shift 5 &&
        exec setpriv --reuid="$uid" --regid="$gid" --groups="$groups" --reset-env env -u FIREBIRD_LOCK "$@"' \
        sh "$work" "case$n" "$uid" "$gid" "$groups" HOME="/mnt/case$n/shop" "${sanitizer_env[@]}" \
        /mnt/quendra-createdb "/mnt/case$n/shop/database.gdb" --demo >"$case_dir/out" 2>"$case_dir/err" || rc=$?

    standard=$case_dir/tmp/firebird
    private=$case_dir/tmp/firebird-$uid
    used=none
    [ "$(stat -c %U "$standard/fb_init" 2>/dev/null)" = nobody ] && used=standard
    [ "$(stat -c %U "$private/fb_init" 2>/dev/null)" = nobody ] && used=$([ $used = none ] && echo private || echo both)
    said=$(grep -c "^Cannot use the lock files in /tmp/firebird" "$case_dir/err" || true)
    problem=""
    [ $rc -eq 0 ] && [ -s "$case_dir/shop/database.gdb" ] || problem="exit code $rc"
    [ "$used" = "$expect" ] || problem="$problem; lock folder used: $used, expected: $expect"
    [ "$notice" = yes ] && [ "$said" -ne 1 ] && problem="$problem; notice said $said times, expected once"
    [ "$notice" = no ] && [ -s "$case_dir/err" ] && problem="$problem; unexpected stderr"
    private_state=$(stat -c '%U %a' "$private" 2>/dev/null || echo absent)
    [ "$expect" = private ] && [ "$private_state" != "nobody 700" ] && problem="$problem; private folder: $private_state"
    if [ -n "$problem" ]; then
        echo "FAIL: $name: ${problem#; }"
        sed 's/^/    stderr: /' "$case_dir/err"
        failures=$((failures + 1))
    else
        echo "ok: $name ($used)"
    fi
done

# The machine's own folders are as they were.
[ "$(stat -c '%U:%G %a' /tmp/firebird 2>/dev/null || echo absent)" = "$machine_before" ] ||
    { echo "FAIL: /tmp/firebird changed"; failures=$((failures + 1)); }
[ "$(stat -c '%U:%G %a' "/tmp/firebird-$uid" 2>/dev/null || echo absent)" = "$private_before" ] ||
    { echo "FAIL: /tmp/firebird-$uid changed"; failures=$((failures + 1)); }
[ $failures -eq 0 ]
