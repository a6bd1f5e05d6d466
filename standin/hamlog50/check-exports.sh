#!/bin/sh
# Checks that a built hamlog50.dll exports the eleven entry points under
# their plain names (no leading underscore, no @N suffix).
# Usage: check-exports.sh OBJDUMP DLL
objdump="$1"
dll="$2"
table=$("$objdump" -p "$dll") || { echo "cannot read $dll"; exit 1; }
# The export names, one a line: the entries of the name table.
names=$(printf '%s\n' "$table" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^[[:space:]]*$/p' |
    sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p')
failed=0
for name in GetThdllVersion dbf_read THW_readv THW_update idx_open idx_close idx_search idx_next \
            MakeIndex HamlogOpen HamlogClose; do
    if printf '%s\n' "$names" | grep -qx "$name"; then
        echo "exported: $name"
    else
        echo "MISSING: $name"
        failed=1
    fi
done
count=$(printf '%s\n' "$names" | grep -c .)
if [ "$count" -ne 11 ]; then
    echo "expected 11 exports, found $count:"
    printf '%s\n' "$names"
    failed=1
fi
exit $failed
