#!/bin/sh
# Checks that a built hamlog50.dll exports the eleven entry points under
# their plain names.
# Usage: check-exports.sh OBJDUMP DLL
objdump="$1"
dll="$2"
table=$("$objdump" -p "$dll") || { echo "cannot read $dll"; exit 1; }
failed=0
for name in GetThdllVersion dbf_read THW_readv THW_update idx_open idx_close idx_search idx_next \
            MakeIndex HamlogOpen HamlogClose; do
    if printf '%s\n' "$table" | grep -Eq "^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+\+?base\[[[:space:]]*[0-9]+\][[:space:]]+[0-9a-fA-F]+[[:space:]]+$name\$"; then
        echo "exported: $name"
    else
        echo "MISSING: $name"
        failed=1
    fi
done
exit $failed
