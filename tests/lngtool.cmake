vornaxel_add_test(NAME lngtool_tests SOURCES LngToolTest.cpp DEPENDS lngtool_lib)

# The exchange with translation tools on the built language files and on a file with every
# problem kind: gettext's msgfmt and Qt's lconvert (deps/test/core.txt) read what the tool writes.
find_program(LCONVERT lconvert HINTS /usr/lib/qt6/bin NO_CACHE)
if(NOT LCONVERT)
    set(LCONVERT lconvert)
endif()
include(${CMAKE_SOURCE_DIR}/lang/languages.cmake)
set(exchange_tests lngtool.exchange.problems)
foreach(program vornaxel setup)
    foreach(number ${LANGUAGE_NUMBERS})
        set(file ${program}.${number})
        add_test(NAME lngtool.exchange.${file}
                 COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lngtool_exchange.sh
                         $<TARGET_FILE:lngtool> ${LCONVERT} ${PROGRAM_DIR}/${file}
                         ${PROGRAM_DIR}/vornaxel.044)
        list(APPEND exchange_tests lngtool.exchange.${file})
    endforeach()
endforeach()
add_test(NAME lngtool.exchange.problems
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lngtool_exchange.sh $<TARGET_FILE:lngtool>
                 ${LCONVERT} ${CMAKE_CURRENT_LIST_DIR}/data/lng/problems.txt
                 ${PROGRAM_DIR}/vornaxel.044)
set_tests_properties(${exchange_tests} PROPERTIES TIMEOUT 60)

# A translator's round trip with gettext's own tools: export-pot, msgmerge of an older
# translation against it, a tool's edit, import-po: nothing lost, nothing fuzzy taken as final.
add_test(NAME lngtool.merge
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lngtool_merge.sh $<TARGET_FILE:lngtool>
                 ${PROGRAM_DIR}/vornaxel.044 ${PROGRAM_DIR}/vornaxel.033)
set_tests_properties(lngtool.merge PROPERTIES TIMEOUT 60)
# The tool's table of language codes agrees with the list of shipped languages.
target_compile_definitions(lngtool_tests PRIVATE
                           LANGUAGE_LIST="${CMAKE_SOURCE_DIR}/lang/languages.txt")

# Imports over a complete translation from what Qt's and gettext's tools wrote: retired,
# unfinished and length-variant messages, lconvert's PO merged against the tool's template.
add_test(NAME lngtool.linguist
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lngtool_linguist.sh $<TARGET_FILE:lngtool>
                 ${LCONVERT} ${PROGRAM_DIR}/vornaxel.044 ${PROGRAM_DIR}/vornaxel.033)
set_tests_properties(lngtool.linguist PROPERTIES TIMEOUT 60)
