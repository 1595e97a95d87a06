#!/usr/bin/env bash
# Each layer includes only from the layers below it (the folder a quoted include names, such as
# "db/DB.h"). Prints every include that crosses a border the wrong way.
set -euo pipefail
cd "$1"

# layer folder, then the folders it may include from
allowed=(
    "platform/rtl:"
    "platform/richtext:"
    "platform/db:rtl"
    "platform/forms:rtl richtext"
    "platform/dbctrls:rtl db forms"
    "data:rtl db"
)
layers="rtl db richtext forms dbctrls"

status=0
for entry in "${allowed[@]}"; do
    folder=${entry%%:*}
    ok=" ${entry#*:} "
    for layer in $layers; do
        [ "platform/$layer" = "$folder" ] && continue
        case "$ok" in *" $layer "*) continue ;; esac
        if grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$layer/" "$folder" --include='*.h' --include='*.cpp'; then
            echo "$folder must not include from platform/$layer" >&2
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "every layer includes only from below"
exit $status
