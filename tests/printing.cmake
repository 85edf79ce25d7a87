# The printer and the help viewer (Qt Test, offscreen).
if(BUILD_GUI)
    add_executable(printer_tests ${CMAKE_CURRENT_LIST_DIR}/PrinterTest.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
    target_include_directories(printer_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    target_link_libraries(printer_tests PRIVATE platform_printing Qt6::Test)
    qt_discover_tests(printer_tests)

    add_executable(helpviewer_tests ${CMAKE_CURRENT_LIST_DIR}/HelpViewerTest.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
    target_include_directories(helpviewer_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    target_link_libraries(helpviewer_tests PRIVATE platform_help Qt6::Test)
    qt_discover_tests(helpviewer_tests)
endif()
