# The files that state the exports, made from the one table (src/module/exports.txt) when the build
# is configured; each is rewritten only when its text changes.
#   QUENTAR.def        the DLL's names and ordinals, bound to the MinGW symbols (shipped in lib/)
#   QUENTAR-mingw.def  the import library for MinGW hosts
#   QUENTAR64.def, QUENTAR64-mingw.def  the same for the 64-bit bridge, with the x64 names
#   quentar.map        libquentar.so's version script
#   quentar_exports.h  the rows as a list for the hosts: QUENTAR_EXPORTS(X), X(ordinal, "name", symbol, kind)
set(QUENTAR_EXPORTS_TABLE ${PROJECT_SOURCE_DIR}/src/module/exports.txt)
set(QUENTAR_EXPORTS_DIR ${PROJECT_BINARY_DIR}/generated/exports)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUENTAR_EXPORTS_TABLE})

file(STRINGS ${QUENTAR_EXPORTS_TABLE} export_rows REGEX "^[^#]")
set(def_text "LIBRARY QUENTAR.dll\nEXPORTS\n")
set(def64_text "LIBRARY QUENTAR64.dll\nEXPORTS\n")
set(mingw_text [[
; Import library for MinGW hosts. The class members and the variable are exported under
; Microsoft's decorations, so MinGW's names for them import by their fixed ordinals. Without virtual
; bases the complete-object (C1) and base-object (C2) constructors are the same code, so the latter,
; which a host's class derived from CQUENTAR calls, imports ordinal 1 as well.
LIBRARY QUENTAR.dll
EXPORTS
]])
set(map_symbols "")
set(header_rows "")
foreach(row IN LISTS export_rows)
    if(NOT row MATCHES "^([0-9]+) ([^ ]+) ([A-Za-z_][A-Za-z0-9_]*) (code|data) ([^ ]+) ([A-Za-z_][A-Za-z0-9_]*)$")
        message(FATAL_ERROR "${QUENTAR_EXPORTS_TABLE}: not an export row: ${row}")
    endif()
    set(ordinal ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    set(symbol ${CMAKE_MATCH_3})
    set(kind ${CMAKE_MATCH_4})
    set(name64 ${CMAKE_MATCH_5})
    set(symbol64 ${CMAKE_MATCH_6})
    set(data "")
    if(kind STREQUAL "data")
        set(data " DATA")
    endif()
    if(name STREQUAL symbol)
        string(APPEND def_text "    ${name} @${ordinal}${data}\n")
        string(APPEND mingw_text "    ${name} @${ordinal}${data}\n")
    else()
        string(APPEND def_text "    \"${name}\"=${symbol} @${ordinal}${data}\n")
        string(APPEND mingw_text "    ${symbol} @${ordinal} NONAME${data}\n")
        if(symbol MATCHES "^(.*)C1(E.*)$")
            string(APPEND mingw_text "    ${CMAKE_MATCH_1}C2${CMAKE_MATCH_2} @${ordinal} NONAME${data}\n")
        endif()
    endif()
    if(name64 STREQUAL symbol64)
        string(APPEND def64_text "    ${name64} @${ordinal}${data}\n")
    else()
        string(APPEND def64_text "    \"${name64}\"=${symbol64} @${ordinal}${data}\n")
    endif()
    string(APPEND map_symbols "    ${symbol};\n")
    string(APPEND header_rows "    X(${ordinal}, \"${name}\", ${symbol}, ${kind}) \\\n")
endforeach()

# The decorated names hold '@', so the text is written as it is, not configured.
function(quentar_write_if_changed path text)
    if(EXISTS ${path})
        file(READ ${path} old)
        if(old STREQUAL text)
            return()
        endif()
    endif()
    file(WRITE ${path} "${text}")
endfunction()

quentar_write_if_changed(${QUENTAR_EXPORTS_DIR}/QUENTAR.def "${def_text}")
quentar_write_if_changed(${QUENTAR_EXPORTS_DIR}/QUENTAR-mingw.def "${mingw_text}")
quentar_write_if_changed(${QUENTAR_EXPORTS_DIR}/QUENTAR64.def "${def64_text}")
# MinGW's names for the members and the variable are the same on x64.
string(REPLACE "LIBRARY QUENTAR.dll" "LIBRARY QUENTAR64.dll" mingw64_text "${mingw_text}")
quentar_write_if_changed(${QUENTAR_EXPORTS_DIR}/QUENTAR64-mingw.def "${mingw64_text}")
quentar_write_if_changed(${QUENTAR_EXPORTS_DIR}/quentar.map "{\n  global:\n${map_symbols}  local:\n    *;\n};\n")
quentar_write_if_changed(${QUENTAR_EXPORTS_DIR}/quentar_exports.h
"/* The library's exports, from src/module/exports.txt. */
#ifndef QUENTAR_EXPORTS_H
#define QUENTAR_EXPORTS_H

#define QUENTAR_EXPORTS(X) \\
${header_rows}
#endif
")
