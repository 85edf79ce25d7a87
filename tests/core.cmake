# Platform basics, text utilities and the translator.
add_executable(core_tests
    ${CMAKE_CURRENT_LIST_DIR}/StringListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IniFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SysUtilsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilePathTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppPathsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CodePageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AAUT1Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTransTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(core_tests PRIVATE shared_core GTest::gtest_main)
gtest_discover_tests(core_tests PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60)
target_sources(core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TranslatorOracleTest.cpp)
