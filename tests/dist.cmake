# What an installation ships: the desktop entry and metainfo pass their validators, the manual
# pages (as made with the version filled in) format without warnings, and the installed tree is
# complete and works (install/).
if(NOT BUILD_GUI)
    return()
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
find_program(MAN_PROGRAM man)
foreach(tool DESKTOP_FILE_VALIDATE APPSTREAMCLI MAN_PROGRAM)
    if(NOT ${tool})
        set(${tool} ${tool}-NOTFOUND-install-it-with-scripts/install-deps.sh)
    endif()
endforeach()
add_test(NAME dist.desktop_entry COMMAND ${DESKTOP_FILE_VALIDATE} ${VORNAXEL_DESKTOP_FILE})
# Infos (such as a domain the validator does not know) pass; warnings and errors fail.
add_test(NAME dist.metainfo COMMAND ${APPSTREAMCLI} validate --no-net ${VORNAXEL_METAINFO})
foreach(page ${VORNAXEL_MAN_PAGES})
    # man reports formatting problems on stderr and still succeeds: any report fails the test.
    add_test(NAME dist.manual_page.${page}
             COMMAND bash -c [=[problems=$("$0" --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
                                [ -z "$problems" ] || { echo "$problems"; exit 1; }]=]
                     ${MAN_PROGRAM} ${VORNAXEL_MAN_PAGES_DIR}/${page}.1)
    set_tests_properties(dist.manual_page.${page} PROPERTIES ENVIRONMENT "MANWIDTH=80;LC_ALL=C.UTF-8")
endforeach()

add_test(NAME install.tree
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install/check-install.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install-tree)
set_tests_properties(install.tree PROPERTIES TIMEOUT 120)

# After install.tree: the installed vornaxel from a read-only mount (a mount namespace binds root
# too); skipped where user namespaces are not available.
add_test(NAME install.read_only
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install/check-read-only.sh
                 ${CMAKE_CURRENT_BINARY_DIR}/install-tree)
set_tests_properties(install.read_only PROPERTIES TIMEOUT 60 DEPENDS install.tree SKIP_RETURN_CODE 77
                     FIXTURES_REQUIRED install_tree)
set_tests_properties(install.tree PROPERTIES FIXTURES_SETUP install_tree)
