# The printer and the help viewer (Qt Test, offscreen).
if(BUILD_GUI)
    vornaxel_add_test(NAME printer_tests QT SOURCES PrinterTest.cpp DEPENDS platform_printing)

    vornaxel_add_test(NAME helpviewer_tests QT SOURCES HelpViewerTest.cpp DEPENDS platform_help)
endif()
