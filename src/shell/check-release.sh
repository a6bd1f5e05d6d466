#!/bin/sh
# Checks the built program as it is handed to users: it imports only DLLs
# that every Windows has (no MinGW runtime beside it, and the log library is
# never imported but loaded at run time), and it carries the log library's
# eleven entry point names as plain text for GetProcAddress.
# Usage: check-release.sh OBJDUMP PROGRAM
objdump="$1"
program="$2"
table=$("$objdump" -p "$program") || { echo "cannot read $program"; exit 1; }
failed=0
for dll in $(printf '%s\n' "$table" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    case $(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]') in
    kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | winhttp.dll | msvcrt.dll | advapi32.dll | \
    shell32.dll | ole32.dll | uxtheme.dll | ws2_32.dll | shlwapi.dll | comdlg32.dll | version.dll)
        echo "imports system DLL: $dll" ;;
    *)
        echo "IMPORTS A NON-SYSTEM DLL: $dll"
        failed=1 ;;
    esac
done
for name in GetThdllVersion dbf_read THW_readv THW_update idx_open idx_close idx_search idx_next \
            MakeIndex HamlogOpen HamlogClose; do
    # A plain name stands in the program as a string of its own.
    if strings -a "$program" | grep -qx "$name"; then
        echo "looks up: $name"
    else
        echo "MISSING NAME: $name"
        failed=1
    fi
done
exit $failed
