# The installer: its window, the installation run, the program-group registration and a whole
# installation from the sample source. Qt Test windows, offscreen.
if(BUILD_GUI)
    foreach(name SetupForm SetupRun SetupGroup SetupInstall)
        string(TOLOWER ${name} target)
        set(target ${target}_tests)
        add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${name}Test.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
        target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}
                                                     ${CMAKE_CURRENT_LIST_DIR}/support)
        target_link_libraries(${target} PRIVATE installer_setup Qt6::Test)
        # The built language files of setup are copied beside each test's program.
        target_compile_definitions(${target} PRIVATE SETUP_PROGRAM_DIR="${PROGRAM_DIR}")
        add_dependencies(${target} language_files)
        qt_discover_tests(${target})
    endforeach()
    # A program the unpacking step starts: it records its folder and its arguments.
    target_compile_definitions(setuprun_tests PRIVATE
        SETUP_PROBE="$<TARGET_FILE:filelow_probe>")
    add_dependencies(setuprun_tests filelow_probe)
    # The sample installation source.
    target_compile_definitions(setupinstall_tests PRIVATE
        SETUP_SAMPLE_SOURCE="${CMAKE_SOURCE_DIR}/samples/setup-source")
endif()

# Pictures of the windows for a look at them under a display (built on request only):
#   xvfb-run build/tests/setup_screenshots <folder>
if(BUILD_GUI)
    add_executable(setup_screenshots EXCLUDE_FROM_ALL
        ${CMAKE_CURRENT_LIST_DIR}/SetupScreenshots.cpp ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
    target_include_directories(setup_screenshots PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    target_link_libraries(setup_screenshots PRIVATE installer_setup)
    target_compile_definitions(setup_screenshots PRIVATE SETUP_PROGRAM_DIR="${PROGRAM_DIR}")
    set_target_properties(setup_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    add_dependencies(setup_screenshots language_files)
endif()

# Unattended runs of the built setup with a home of their own: install, install again, another
# folder, a failing copy under a file-size limit, uninstall; every entry validated.
if(BUILD_GUI)
    add_test(NAME setup.unattended
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install/check-unattended.sh ${CMAKE_BINARY_DIR}
                     ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/setup-unattended)
    set_tests_properties(setup.unattended PROPERTIES TIMEOUT 180)
endif()
