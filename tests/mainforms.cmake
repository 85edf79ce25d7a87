if(BUILD_GUI)
    vornaxel_add_test(NAME mainforms_tests QT SOURCES MainFormTest.cpp DEPENDS shared_mainforms)

    vornaxel_add_test(NAME lngeditor_tests QT SOURCES LngEditorTest.cpp DEPENDS shared_mainforms)
endif()
