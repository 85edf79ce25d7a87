# Pictures of the windows, for scripts/run.sh on a machine without a display and for a look at a
# layout (xvfb-run build/tools/setup_screenshots FOLDER). Tools, not tests: built with the
# programs, into build/tools/ (not installed). They write their sample tables and folders with
# the test fixtures (plain C++, no test framework).
if(NOT BUILD_GUI)
    return()
endif()
include(${CMAKE_SOURCE_DIR}/tests/support/support.cmake)
include(${CMAKE_SOURCE_DIR}/tests/support/tables/fixtures.cmake)

add_executable(converter_shots ${CMAKE_CURRENT_LIST_DIR}/screenshots/ConverterShots.cpp)
target_link_libraries(converter_shots PRIVATE converter_forms tables_fixtures test_support)
target_compile_definitions(converter_shots PRIVATE CONVERTER_PROGRAM_DIR="${PROGRAM_DIR}"
                                                  TESTS_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
add_dependencies(converter_shots language_files converter_help)

add_executable(setup_screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots/SetupScreenshots.cpp)
target_link_libraries(setup_screenshots PRIVATE installer_setup test_support)
target_compile_definitions(setup_screenshots PRIVATE SETUP_PROGRAM_DIR="${PROGRAM_DIR}")
add_dependencies(setup_screenshots language_files)

set_target_properties(converter_shots setup_screenshots PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
