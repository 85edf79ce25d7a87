# The installation record, the uninstall and setup's command line (no window).
add_executable(setuprecord_tests ${CMAKE_CURRENT_LIST_DIR}/SetupRecordTest.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(setuprecord_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(setuprecord_tests PRIVATE installer_record GTest::gtest_main)
gtest_discover_tests(setuprecord_tests NO_PRETTY_VALUES PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60)

# The installation core under faults (no window): failed copies, unpacking, registration,
# killed runs, user files, overlapping folders, a read-only source.
add_executable(setupcore_tests ${CMAKE_CURRENT_LIST_DIR}/SetupCoreTest.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(setupcore_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(setupcore_tests PRIVATE installer_core GTest::gtest_main)
gtest_discover_tests(setupcore_tests NO_PRETTY_VALUES PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60)
