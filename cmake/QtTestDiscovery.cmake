# One CTest entry per Qt Test function, discovered after each build (like gtest_discover_tests).
#   qt_discover_tests(target [TIMEOUT seconds] [ENVIRONMENT k=v ...] [LABELS label ...]
#                     [FALLBACK_FONT_FUNCTIONS function ...])
# Every Qt test runs offscreen with its own HOME and XDG folders below the build tree. The
# functions named after FALLBACK_FONT_FUNCTIONS (layout checks) run a second time as
# "<target>.<function>.fallback_font" without the Liberation fonts, as on a machine without them.
function(qt_discover_tests target)
    cmake_parse_arguments(ARG "" "TIMEOUT" "ENVIRONMENT;LABELS;FALLBACK_FONT_FUNCTIONS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set(home ${CMAKE_BINARY_DIR}/testhome/${target})
    set(env QT_QPA_PLATFORM=offscreen HOME=${home} XDG_DATA_HOME=${home}/.local/share
            XDG_CONFIG_HOME=${home}/.config XDG_CACHE_HOME=${home}/.cache
            XDG_RUNTIME_DIR=${home}/runtime ${ARG_ENVIRONMENT})
    # Qt warns about a runtime folder others can read.
    file(MAKE_DIRECTORY ${home}/runtime)
    file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_functions.txt)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${home}/runtime
        COMMAND chmod 0700 ${home}/runtime
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${home}
                XDG_RUNTIME_DIR=${home}/runtime ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:${target}> -functions > ${list_file}
        COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DOUT=${ctest_file} -DTARGET=${target}
                -DEXE=$<TARGET_FILE:${target}> -DTIMEOUT=${ARG_TIMEOUT} "-DENV=${env}"
                "-DFALLBACK=${ARG_FALLBACK_FONT_FUNCTIONS}" "-DLABELS=${ARG_LABELS}"
                -DFONTCONF=${CMAKE_SOURCE_DIR}/tests/support/fallback-fonts.conf
                -P ${CMAKE_SOURCE_DIR}/cmake/QtTestWrite.cmake
        VERBATIM)
    # A test binary that was not built yet shows up as one failing entry instead of breaking ctest.
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    file(WRITE ${include_file}
         "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n"
         "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
