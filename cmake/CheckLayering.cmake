# Checks that every #include "folder/..." of one folder library's sources
# points to a folder the library may use; run at build time by the rule
# that tokoroya_folder_library adds, before the library compiles.
#
#   cmake -DFOLDER=shell -DALLOWED=a,b -DENTRY=WinMain.cpp -DENTRY_ALLOWS=ui/win32
#         -DSOURCE_ROOT=src -DSTAMP=file -DFILES=a.cpp,b.h -P CheckLayering.cmake
#
# The widget back ends count as folders of their own: "ui" allows only the
# interfaces, "ui/win32" and "ui/headless" only themselves; the program's
# entry (ENTRY) may also include from ENTRY_ALLOWS.
cmake_minimum_required(VERSION 3.20)

string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" entryAllows "${ENTRY_ALLOWS}")
set(backEnds ui/win32 ui/headless)

# The folder a path (below SOURCE_ROOT, or as written in an #include) lies in.
function(folder_of path result)
    string(REGEX MATCH "^[a-z0-9_]+(/[a-z0-9_]+)?" prefix "${path}")
    if(prefix IN_LIST backEnds)
        set(${result} ${prefix} PARENT_SCOPE)
    else()
        string(REGEX MATCH "^[a-z0-9_]+" first "${path}")
        set(${result} ${first} PARENT_SCOPE)
    endif()
endfunction()

set(faults "")
foreach(file IN LISTS files)
    file(RELATIVE_PATH relative "${SOURCE_ROOT}" "${file}")
    folder_of("${relative}" own)
    set(mayInclude ${allowed} ${own})
    if(ENTRY AND relative STREQUAL "${FOLDER}/${ENTRY}")
        list(APPEND mayInclude ${entryAllows})
    endif()
    file(STRINGS "${file}" includes REGEX "^#include \"[a-z0-9_]+/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
        folder_of("${included}" target)
        if(NOT target IN_LIST mayInclude)
            string(APPEND faults "${file}: ${own}/ may not include from ${target}/ (${line})\n")
        endif()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "An #include points the wrong way:\n${faults}")
endif()
file(TOUCH "${STAMP}")
