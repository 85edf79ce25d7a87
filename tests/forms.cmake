# Windows: the form layer, the form translation and the language dialogs (Qt Test, offscreen).
if(BUILD_GUI)
    vornaxel_add_test(NAME forms_platform_tests QT SOURCES FormsPlatformTest.cpp
        DEPENDS platform_forms)

    vornaxel_add_test(NAME forms_controls_tests QT SOURCES FormsControlsTest.cpp
        DEPENDS platform_forms)

    vornaxel_add_test(NAME forms_translation_tests QT
        SOURCES FormsTranslationTest.cpp FormsTranslationWindow.cpp FormsTranslationWindow.ui
        DEPENDS shared_forms)

    # The layout test reads the project's language sources.
    vornaxel_add_test(NAME forms_dialogs_tests QT SOURCES FormsDialogsTest.cpp
        DEPENDS shared_forms
        DEFINITIONS FORMS_LANG_DIR="${CMAKE_SOURCE_DIR}/lang/common"
        FALLBACK_FONT_FUNCTIONS dialogsShowTheirTextsUnclipped)
endif()
