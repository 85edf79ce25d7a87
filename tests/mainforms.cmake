if(BUILD_GUI)
    add_executable(mainforms_tests ${CMAKE_CURRENT_LIST_DIR}/MainFormTest.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
    target_include_directories(mainforms_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    target_link_libraries(mainforms_tests PRIVATE shared_mainforms Qt6::Test)
    qt_discover_tests(mainforms_tests)

    add_executable(lngeditor_tests ${CMAKE_CURRENT_LIST_DIR}/LngEditorTest.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
    target_include_directories(lngeditor_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
    target_link_libraries(lngeditor_tests PRIVATE shared_mainforms Qt6::Test)
    # The shipped language files, saved through the editor after a fresh start.
    target_compile_definitions(lngeditor_tests PRIVATE LANGUAGE_PROGRAM_DIR="${PROGRAM_DIR}"
                               LANGUAGE_LIST="${CMAKE_SOURCE_DIR}/lang/languages.txt")
    add_dependencies(lngeditor_tests language_files)
    qt_discover_tests(lngeditor_tests)
endif()
