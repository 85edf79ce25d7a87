# The installer: its window, the installation run, the program-group registration and a whole
# installation from the sample source. Qt Test windows, offscreen.
if(BUILD_GUI)
    foreach(name SetupForm SetupRun SetupGroup SetupInstall)
        string(TOLOWER ${name} target)
        # The built language files of setup are copied beside each test's program.
        vornaxel_add_test(NAME ${target}_tests QT SOURCES ${name}Test.cpp DEPENDS installer_setup
            DEFINITIONS SETUP_PROGRAM_DIR="${PROGRAM_DIR}" BUILD_DEPENDS language_files)
    endforeach()
    # A program the unpacking step starts: it records its folder and its arguments.
    target_compile_definitions(setuprun_tests PRIVATE
        SETUP_PROBE="$<TARGET_FILE:filelow_probe>")
    add_dependencies(setuprun_tests filelow_probe)
    # The sample installation source.
    target_compile_definitions(setupinstall_tests PRIVATE
        SETUP_SAMPLE_SOURCE="${CMAKE_SOURCE_DIR}/samples/setup-source")
endif()

# Unattended runs of the built setup with a home of their own: install, install again, another
# folder, a failing copy under a file-size limit, uninstall; every entry validated.
if(BUILD_GUI)
    add_test(NAME setup.unattended
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install/check-unattended.sh ${CMAKE_BINARY_DIR}
                     ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/setup-unattended)
    set_tests_properties(setup.unattended PROPERTIES TIMEOUT 180)
endif()
