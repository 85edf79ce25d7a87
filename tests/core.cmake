# Platform basics, text utilities and the translator.
vornaxel_add_test(NAME core_tests
    SOURCES StringListTest.cpp IniFilesTest.cpp SysUtilsTest.cpp FilePathTest.cpp AppPathsTest.cpp
            SafeFileTest.cpp CodePageTest.cpp AAUT1Test.cpp LTransTest.cpp TranslatorOracleTest.cpp
            ScrambleTest.cpp CommandLineTest.cpp
    DEPENDS shared_core
    DEFINITIONS LANGUAGE_SOURCES="${CMAKE_SOURCE_DIR}/lang")
