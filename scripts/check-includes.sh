#!/bin/sh
# Keeps the include layout readable: every project include names its layer from the top of the tree (a header
# beside its source may stay bare), the core never reaches into the front ends, core/common stands on nothing else
# of the core and core/lang on core/common alone, and only gui/shell, which opens the windows, includes them or
# gui/shell itself.
set -u
cd "$(dirname "$0")/.."
status=0
report=$(mktemp)
for f in $(find core gui cli tests bench fuzz -name '*.cpp' -o -name '*.h' | grep -v '^tests/data/'); do
    dir=$(dirname "$f")
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" | while IFS= read -r line; do
        inc=$(printf '%s\n' "$line" | sed 's/^[^"]*"\([^"]*\)".*/\1/')
        num=${line%%:*}
        case "$inc" in
            */*)
                case "$inc" in
                    core/* | gui/* | cli/* | tests/* | bench/*) [ -f "$inc" ] || echo "$f:$num: \"$inc\" does not exist" ;;
                    *) echo "$f:$num: \"$inc\" does not name its layer (core/, gui/, cli/, tests/, bench/)" ;;
                esac ;;
            *) [ -f "$dir/$inc" ] || echo "$f:$num: \"$inc\" is not beside its source; name its layer" ;;
        esac
        case "$f:$inc" in
            core/*:gui/* | core/*:cli/* | cli/*:gui/* | core/*:bench/* | gui/[!b]*:bench/* | cli/*:bench/*) echo "$f:$num: \"$inc\" goes against the layers" ;;
            core/common/*:core/common/* | core/lang/*:core/common/* | core/lang/*:core/lang/*) ;;
            core/common/*:core/*) echo "$f:$num: \"$inc\": core/common is below the rest of the core" ;;
            core/lang/*:core/*) echo "$f:$num: \"$inc\": core/lang stands on core/common alone" ;;
            gui/shell/*:* | gui/main.cpp:* | gui/bench/*:*) ;;
            gui/*:gui/shell/*) echo "$f:$num: \"$inc\": only gui/shell includes gui/shell" ;;
            gui/common/*:gui/settings/* | gui/common/*:gui/lorawan/* | gui/common/*:gui/s7/* | gui/common/*:gui/update/*)
                echo "$f:$num: \"$inc\": gui/common is below the windows" ;;
        esac
    done
done > "$report"
if [ -s "$report" ]; then
    cat "$report"
    status=1
fi
rm -f "$report"
[ $status -eq 0 ] && echo "includes: every one names its layer"
exit $status
