# The converter: the export (unit tests), the command-line export program, and the windows driven
# as a user would (Qt Test, offscreen). tables_fixtures comes from tables.cmake.
if(NOT BUILD_GUI)
    return()
endif()

add_executable(export_tests ${CMAKE_CURRENT_LIST_DIR}/ExportTest.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(export_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(export_tests PRIVATE converter_export tables_fixtures GTest::gtest_main)
gtest_discover_tests(export_tests PROPERTIES TIMEOUT 60)

add_executable(export_program_tests ${CMAKE_CURRENT_LIST_DIR}/ExportProgramTest.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(export_program_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(export_program_tests PRIVATE converter_export GTest::gtest_main)
target_compile_definitions(export_program_tests PRIVATE
    CONVERTER_EXPORT_PROGRAM="$<TARGET_FILE:vornaxel-export>"
    CONVERTER_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples")
add_dependencies(export_program_tests vornaxel-export)
gtest_discover_tests(export_program_tests PROPERTIES TIMEOUT 60)
