# The converter: the export (unit tests), the command-line export program, and the windows driven
# as a user would (Qt Test, offscreen). tables_fixtures comes from tables.cmake.
if(NOT BUILD_GUI)
    return()
endif()

vornaxel_add_test(NAME export_tests
    SOURCES ExportTest.cpp IcsExportTest.cpp CountsTextTest.cpp ExportOracleTest.cpp
            ScriptTablesTest.cpp
    DEPENDS converter_export tables_fixtures
    DEFINITIONS CONVERTER_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples"
                TESTS_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")

# The export job both programs share: the request's checks and the runner's typed results.
vornaxel_add_test(NAME export_job_tests SOURCES ExportJobTest.cpp
    DEPENDS converter_job tables_fixtures)

# Accelerator letters of both programs' windows in every shipped language.
vornaxel_add_test(NAME accelerator_tests SOURCES AcceleratorTest.cpp DEPENDS Qt6::Core
    DEFINITIONS SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                LANG_SOURCE_DIR="${CMAKE_SOURCE_DIR}/lang"
                LANGUAGE_LIST="${CMAKE_SOURCE_DIR}/lang/languages.txt")

vornaxel_add_test(NAME export_program_tests SOURCES ExportProgramTest.cpp DEPENDS converter_export
    DEFINITIONS CONVERTER_EXPORT_PROGRAM="$<TARGET_FILE:vornaxel-export>"
                CONVERTER_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples"
    BUILD_DEPENDS vornaxel-export)

# The iCalendar files of the sample tables, read back by python3-icalendar (deps/test/converter.txt).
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
# recurring_ical_events and imported into calcurse (deps/test/converter.txt).
add_test(NAME ExportProgram.IcsInCalendarPrograms
         COMMAND ${ics_python} ${CMAKE_CURRENT_LIST_DIR}/ics_calendar_check.py
                 $<TARGET_FILE:vornaxel-export> ${CMAKE_CURRENT_LIST_DIR}/data/scripts)
set_tests_properties(ExportProgram.IcsInCalendarPrograms PROPERTIES TIMEOUT 60)

# The windows, offscreen, with the built language files and help pages and the sample tables.
set(konvert_test_definitions
    CONVERTER_PROGRAM_DIR="${PROGRAM_DIR}"
    CONVERTER_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples"
    CONVERTER_EXPORT_PROGRAM="$<TARGET_FILE:vornaxel-export>"
    TESTS_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
set(konvert_build_depends vornaxel-export language_files converter_help)
vornaxel_add_test(NAME konvert_tests QT SOURCES KonvertTest.cpp
    DEPENDS converter_forms tables_fixtures DEFINITIONS ${konvert_test_definitions}
    BUILD_DEPENDS ${konvert_build_depends})
vornaxel_add_test(NAME konvert_window_tests QT SOURCES KonvertWindowTest.cpp
    DEPENDS converter_forms tables_fixtures DEFINITIONS ${konvert_test_definitions}
    BUILD_DEPENDS ${konvert_build_depends} FALLBACK_FONT_FUNCTIONS windowsInBothLanguages)
