# The program-group service: command texts, desktop entries, the freedesktop link and its fake.
add_executable(progman_tests
    ${CMAKE_CURRENT_LIST_DIR}/ProgmanCommandTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgmanLinkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(progman_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(progman_tests PRIVATE platform_progman Qt6::Core GTest::gtest_main)
gtest_discover_tests(progman_tests NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60)
