# The installer's file primitives: FileCopy and ExecProgram.
add_executable(filelow_probe ${CMAKE_CURRENT_LIST_DIR}/FileLowProbe.cpp)
set_target_properties(filelow_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

vornaxel_add_test(NAME filelow_tests SOURCES FileLowTest.cpp DEPENDS installer_filelow
    DEFINITIONS FILELOW_PROBE="$<TARGET_FILE:filelow_probe>"
    BUILD_DEPENDS filelow_probe NO_PRETTY_VALUES)
