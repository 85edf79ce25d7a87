vornaxel_add_test(NAME lngtool_tests SOURCES LngToolTest.cpp DEPENDS lngtool_lib)

# The exchange with translation tools on the built language files and on a file with every
# problem kind: gettext's msgfmt and Qt's lconvert (deps/test/core.txt) read what the tool writes.
find_program(LCONVERT lconvert HINTS /usr/lib/qt6/bin NO_CACHE)
if(NOT LCONVERT)
    set(LCONVERT lconvert)
endif()
foreach(file vornaxel.049 vornaxel.044 setup.049 setup.044)
    add_test(NAME lngtool.exchange.${file}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lngtool_exchange.sh $<TARGET_FILE:lngtool>
                     ${LCONVERT} ${PROGRAM_DIR}/${file} ${PROGRAM_DIR}/vornaxel.044)
endforeach()
add_test(NAME lngtool.exchange.problems
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lngtool_exchange.sh $<TARGET_FILE:lngtool>
                 ${LCONVERT} ${CMAKE_CURRENT_LIST_DIR}/data/lng/problems.txt
                 ${PROGRAM_DIR}/vornaxel.044)
set_tests_properties(lngtool.exchange.vornaxel.049 lngtool.exchange.vornaxel.044
                     lngtool.exchange.setup.049 lngtool.exchange.setup.044
                     lngtool.exchange.problems PROPERTIES TIMEOUT 60)
