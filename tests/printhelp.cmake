if(BUILD_GUI)
    add_executable(printhelp_tests ${CMAKE_CURRENT_LIST_DIR}/PrintHelpTest.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
    target_include_directories(printhelp_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    target_link_libraries(printhelp_tests PRIVATE platform_printing platform_help Qt6::Test)
    qt_discover_tests(printhelp_tests)
endif()
