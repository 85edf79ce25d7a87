# Delivery to a calendar server (CalDAV): names and address rules (unit tests), and
# vornaxel-export --caldav against Radicale (deps/test/converter.txt) started by each test on
# 127.0.0.1.
if(NOT BUILD_GUI)
    return()
endif()

vornaxel_add_test(NAME caldav_tests SOURCES CaldavTargetTest.cpp DEPENDS converter_caldav)

vornaxel_add_test(NAME caldav_server_tests
    SOURCES CaldavRadicaleTest.cpp support/RadicaleServer.cpp
    DEPENDS tables_fixtures platform_core
    DEFINITIONS CONVERTER_EXPORT_PROGRAM="$<TARGET_FILE:vornaxel-export>"
                CALDAV_PEER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/caldav_peer.py"
                CALDAV_FAKE_SERVER="${CMAKE_CURRENT_LIST_DIR}/caldav_fake_server.py"
    BUILD_DEPENDS vornaxel-export
    TIMEOUT 120)

# The window's delivery (offscreen), and the password remembered in a secret service
# (gnome-keyring on a private session bus; deps/test/converter.txt: dbus, gnome-keyring), with the
# built language files and the sample tables.
set(caldav_window_definitions
    CONVERTER_PROGRAM_DIR="${PROGRAM_DIR}"
    CONVERTER_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples"
    CALDAV_PEER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/caldav_peer.py")
foreach(name window keyring)
    if(name STREQUAL "window")
        set(source CaldavWindowTest.cpp)
    else()
        set(source CaldavKeyringTest.cpp)
    endif()
    vornaxel_add_test(NAME caldav_${name}_tests QT
        SOURCES ${source} support/RadicaleServer.cpp
        DEPENDS converter_forms tables_fixtures
        DEFINITIONS ${caldav_window_definitions}
        BUILD_DEPENDS language_files converter_help)
endforeach()

# The password prompt on a terminal (a pseudo-terminal of python's pty module).
add_test(NAME CaldavPrompt.NoEchoAndEchoRestored
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/caldav_prompt_check.py
                 $<TARGET_FILE:vornaxel-export> ${CMAKE_SOURCE_DIR}/samples/termine.dbf)
set_tests_properties(CaldavPrompt.NoEchoAndEchoRestored PROPERTIES TIMEOUT 120)
