add_executable(lngtool_tests ${CMAKE_CURRENT_LIST_DIR}/LngToolTest.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(lngtool_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(lngtool_tests PRIVATE lngtool_lib GTest::gtest_main)
gtest_discover_tests(lngtool_tests PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60)
