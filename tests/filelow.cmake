# The installer's file primitives: FileCopy and ExecProgram.
add_executable(filelow_probe ${CMAKE_CURRENT_LIST_DIR}/FileLowProbe.cpp)
set_target_properties(filelow_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

add_executable(filelow_tests
    ${CMAKE_CURRENT_LIST_DIR}/FileLowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(filelow_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(filelow_tests PRIVATE installer_filelow GTest::gtest_main)
target_compile_definitions(filelow_tests PRIVATE FILELOW_PROBE="$<TARGET_FILE:filelow_probe>")
add_dependencies(filelow_tests filelow_probe)
gtest_discover_tests(filelow_tests NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60)
