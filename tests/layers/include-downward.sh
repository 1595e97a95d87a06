#!/usr/bin/env bash
# Each layer includes only from the layers below it (the folder a quoted include names, such as
# "db/DB.h"), and none above the data layer, nor its public headers, from the data layer's private
# engine room (platform/db/engine). Prints every include that crosses a border the wrong way.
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
        if grep -rnsE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$layer/" "$folder" --include='*.h' --include='*.cpp'; then
            echo "$folder must not include from platform/$layer" >&2
            status=1
        fi
    done
done
# The engine room is the data layer's own: its public headers name nothing in it, and the layers
# above and the windows do not reach into it.
engine='^[[:space:]]*#[[:space:]]*include[[:space:]]+"(db/)?engine/'
for folder in platform/forms platform/dbctrls platform/richtext platform/rtl data ui; do
    if grep -rnsE "$engine" "$folder" --include='*.h' --include='*.cpp'; then
        echo "$folder must not include from the data layer's engine room" >&2
        status=1
    fi
done
if grep -nsE "$engine" platform/db/*.h; then
    echo "a public header of platform/db must not include from its engine room" >&2
    status=1
fi

[ $status -eq 0 ] && echo "every layer includes only from below"
exit $status
