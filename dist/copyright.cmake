# The package's copyright file in the Debian machine-readable format, made from LICENSE (MIT,
# called "Expat" there): the licence text indented by one blank, empty lines written as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(Permission.*)$")
    message(FATAL_ERROR "LICENSE: no MIT licence with a copyright line")
endif()
set(holders ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" text)
string(REPLACE "\n" ";" lines "${text}")
set(indented "")
foreach(line IN LISTS lines)
    if(line STREQUAL "")
        string(APPEND indented " .\n")
    else()
        string(APPEND indented " ${line}\n")
    endif()
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: vornaxel

Files: *
Copyright: @holders@
License: Expat
@indented@")
