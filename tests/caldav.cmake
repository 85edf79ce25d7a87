# Delivery to a calendar server (CalDAV): names and address rules (unit tests), and
# vornaxel-export --caldav against Radicale (deps/converter.txt) started by each test on 127.0.0.1.
if(NOT BUILD_GUI)
    return()
endif()

add_executable(caldav_tests ${CMAKE_CURRENT_LIST_DIR}/CaldavTargetTest.cpp)
target_include_directories(caldav_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(caldav_tests PRIVATE converter_caldav GTest::gtest_main)
gtest_discover_tests(caldav_tests PROPERTIES TIMEOUT 60)

add_executable(caldav_server_tests ${CMAKE_CURRENT_LIST_DIR}/CaldavRadicaleTest.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/RadicaleServer.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/ChildProcess.cpp)
target_include_directories(caldav_server_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(caldav_server_tests PRIVATE tables_fixtures platform_core GTest::gtest_main)
target_compile_definitions(caldav_server_tests PRIVATE
    CONVERTER_EXPORT_PROGRAM="$<TARGET_FILE:vornaxel-export>"
    CALDAV_PEER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/caldav_peer.py"
    CALDAV_FAKE_SERVER="${CMAKE_CURRENT_LIST_DIR}/caldav_fake_server.py")
add_dependencies(caldav_server_tests vornaxel-export)
gtest_discover_tests(caldav_server_tests PROPERTIES TIMEOUT 120)

# The window's delivery (offscreen), with the built language files and the sample tables.
add_executable(caldav_window_tests ${CMAKE_CURRENT_LIST_DIR}/CaldavWindowTest.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/RadicaleServer.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/ChildProcess.cpp)
target_include_directories(caldav_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support
                                                       ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(caldav_window_tests PRIVATE converter_forms tables_fixtures Qt6::Test)
target_compile_definitions(caldav_window_tests PRIVATE
    CONVERTER_PROGRAM_DIR="${PROGRAM_DIR}"
    CONVERTER_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples"
    CALDAV_PEER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/caldav_peer.py")
add_dependencies(caldav_window_tests language_files converter_help)
qt_discover_tests(caldav_window_tests)

# The password remembered in a secret service: gnome-keyring on a private session bus
# (deps/converter.txt: dbus, gnome-keyring).
add_executable(caldav_keyring_tests ${CMAKE_CURRENT_LIST_DIR}/CaldavKeyringTest.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/support/RadicaleServer.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/support/ChildProcess.cpp)
target_include_directories(caldav_keyring_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support
                                                        ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(caldav_keyring_tests PRIVATE converter_forms tables_fixtures Qt6::Test)
target_compile_definitions(caldav_keyring_tests PRIVATE
    CONVERTER_PROGRAM_DIR="${PROGRAM_DIR}"
    CONVERTER_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples"
    CALDAV_PEER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/caldav_peer.py")
add_dependencies(caldav_keyring_tests language_files converter_help)
qt_discover_tests(caldav_keyring_tests)

# The password prompt on a terminal (a pseudo-terminal of python's pty module).
add_test(NAME CaldavPrompt.NoEchoAndEchoRestored
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/caldav_prompt_check.py
                 $<TARGET_FILE:vornaxel-export> ${CMAKE_SOURCE_DIR}/samples/termine.dbf)
set_tests_properties(CaldavPrompt.NoEchoAndEchoRestored PROPERTIES TIMEOUT 120)
