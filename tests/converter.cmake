# The converter: the export (unit tests), the command-line export program, and the windows driven
# as a user would (Qt Test, offscreen). tables_fixtures comes from tables.cmake.
if(NOT BUILD_GUI)
    return()
endif()

add_executable(export_tests ${CMAKE_CURRENT_LIST_DIR}/ExportTest.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/IcsExportTest.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/CountsTextTest.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/ExportOracleTest.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/ScriptTablesTest.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(export_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(export_tests PRIVATE converter_export tables_fixtures GTest::gtest_main)
target_compile_definitions(export_tests PRIVATE CONVERTER_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples"
                                                TESTS_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
gtest_discover_tests(export_tests PROPERTIES TIMEOUT 60)

# Accelerator letters of the converter's windows in every language source.
add_executable(accelerator_tests ${CMAKE_CURRENT_LIST_DIR}/AcceleratorTest.cpp)
target_link_libraries(accelerator_tests PRIVATE Qt6::Core GTest::gtest_main)
target_compile_definitions(accelerator_tests PRIVATE
    CONVERTER_SOURCE_DIR="${CMAKE_SOURCE_DIR}/converter"
    LANG_SOURCE_DIR="${CMAKE_SOURCE_DIR}/lang")
gtest_discover_tests(accelerator_tests PROPERTIES TIMEOUT 60)

add_executable(export_program_tests ${CMAKE_CURRENT_LIST_DIR}/ExportProgramTest.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/support/ChildProcess.cpp)
target_include_directories(export_program_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(export_program_tests PRIVATE converter_export GTest::gtest_main)
target_compile_definitions(export_program_tests PRIVATE
    CONVERTER_EXPORT_PROGRAM="$<TARGET_FILE:vornaxel-export>"
    CONVERTER_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples")
add_dependencies(export_program_tests vornaxel-export)
gtest_discover_tests(export_program_tests PROPERTIES TIMEOUT 60)

# The iCalendar files of the sample tables, read back by python3-icalendar (deps/converter.txt).
# The system's interpreter first: the library is a Debian package.
set(ics_python /usr/bin/python3)
foreach(candidate /usr/bin/python3 python3)
    execute_process(COMMAND ${candidate} -c "import icalendar" RESULT_VARIABLE ics_found
                    OUTPUT_QUIET ERROR_QUIET)
    if(ics_found EQUAL 0)
        set(ics_python ${candidate})
        break()
    endif()
endforeach()
add_test(NAME ExportProgram.IcsParsesWithIcalendar
         COMMAND ${ics_python} ${CMAKE_CURRENT_LIST_DIR}/ics_parse_check.py
                 $<TARGET_FILE:vornaxel-export> ${CMAKE_SOURCE_DIR}/samples)
set_tests_properties(ExportProgram.IcsParsesWithIcalendar PROPERTIES TIMEOUT 60)

# The calendars of the tables in other scripts, read by icalendar, expanded by
# recurring_ical_events and imported into calcurse (deps/converter.txt).
add_test(NAME ExportProgram.IcsInCalendarPrograms
         COMMAND ${ics_python} ${CMAKE_CURRENT_LIST_DIR}/ics_calendar_check.py
                 $<TARGET_FILE:vornaxel-export> ${CMAKE_CURRENT_LIST_DIR}/data/scripts)
set_tests_properties(ExportProgram.IcsInCalendarPrograms PROPERTIES TIMEOUT 60)

# Pictures of the windows (not a test): scripts/run.sh and a look at the layout.
add_executable(converter_shots ${CMAKE_CURRENT_LIST_DIR}/ConverterShots.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(converter_shots PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(converter_shots PRIVATE converter_forms tables_fixtures Qt6::Test)
target_compile_definitions(converter_shots PRIVATE CONVERTER_PROGRAM_DIR="${PROGRAM_DIR}"
                                                  TESTS_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
add_dependencies(converter_shots language_files converter_help)

# The windows, offscreen, with the built language files and help pages and the sample tables.
set(konvert_test_definitions
    CONVERTER_PROGRAM_DIR="${PROGRAM_DIR}"
    CONVERTER_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples"
    CONVERTER_EXPORT_PROGRAM="$<TARGET_FILE:vornaxel-export>"
    TESTS_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
foreach(name konvert konvert_window)
    if(name STREQUAL "konvert")
        set(source KonvertTest.cpp)
    else()
        set(source KonvertWindowTest.cpp)
    endif()
    add_executable(${name}_tests ${CMAKE_CURRENT_LIST_DIR}/${source}
                                 ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
    target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support
                                                     ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(${name}_tests PRIVATE converter_forms tables_fixtures Qt6::Test)
    target_compile_definitions(${name}_tests PRIVATE ${konvert_test_definitions})
    add_dependencies(${name}_tests vornaxel-export language_files converter_help)
    if(name STREQUAL "konvert_window")
        qt_discover_tests(${name}_tests FALLBACK_FONT_FUNCTIONS windowsInBothLanguages)
    else()
        qt_discover_tests(${name}_tests)
    endif()
endforeach()
