if(BUILD_GUI)
    vornaxel_add_test(NAME mainforms_tests QT SOURCES MainFormTest.cpp DEPENDS shared_mainforms)

    # The editor's picture functions run as tests too (offscreen, with the built language files);
    # their pictures and print files stay in build/tests/lngeditor-shots. The shipped language
    # files are saved through the editor after a fresh start.
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/lngeditor-shots)
    vornaxel_add_test(NAME lngeditor_tests QT SOURCES LngEditorTest.cpp DEPENDS shared_mainforms
        DEFINITIONS LANGUAGE_PROGRAM_DIR="${PROGRAM_DIR}"
                    LANGUAGE_LIST="${CMAKE_SOURCE_DIR}/lang/languages.txt"
        BUILD_DEPENDS language_files
        ENVIRONMENT LNGEDITOR_SCREENSHOT_DIR=${CMAKE_CURRENT_BINARY_DIR}/lngeditor-shots
                    LNGEDITOR_LANG_DIR=${PROGRAM_DIR})
endif()
