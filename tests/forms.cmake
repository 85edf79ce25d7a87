# Windows: the form layer, the form translation and the language dialogs (Qt Test, offscreen).
if(BUILD_GUI)
    set(forms_test_support ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)

    add_executable(forms_platform_tests ${CMAKE_CURRENT_LIST_DIR}/FormsPlatformTest.cpp)
    target_include_directories(forms_platform_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    target_link_libraries(forms_platform_tests PRIVATE platform_forms Qt6::Test)
    qt_discover_tests(forms_platform_tests)

    add_executable(forms_controls_tests
        ${CMAKE_CURRENT_LIST_DIR}/FormsControlsTest.cpp ${forms_test_support})
    target_include_directories(forms_controls_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    target_link_libraries(forms_controls_tests PRIVATE platform_forms Qt6::Test)
    qt_discover_tests(forms_controls_tests)

    add_executable(forms_translation_tests
        ${CMAKE_CURRENT_LIST_DIR}/FormsTranslationTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FormsTranslationWindow.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FormsTranslationWindow.ui
        ${forms_test_support})
    target_include_directories(forms_translation_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    target_link_libraries(forms_translation_tests PRIVATE shared_forms Qt6::Test)
    qt_discover_tests(forms_translation_tests)

    add_executable(forms_dialogs_tests
        ${CMAKE_CURRENT_LIST_DIR}/FormsDialogsTest.cpp ${forms_test_support})
    target_include_directories(forms_dialogs_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    # The layout test reads the project's language sources.
    target_compile_definitions(forms_dialogs_tests PRIVATE
        FORMS_LANG_DIR="${CMAKE_SOURCE_DIR}/lang/common")
    target_link_libraries(forms_dialogs_tests PRIVATE shared_forms Qt6::Test)
    qt_discover_tests(forms_dialogs_tests FALLBACK_FONT_FUNCTIONS dialogsShowTheirTextsUnclipped)
endif()
