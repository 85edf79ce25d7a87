# One test program and its CTest entries (one per GoogleTest case or Qt Test function):
#   vornaxel_add_test(NAME target SOURCES file... [DEPENDS library...] [QT]
#                     [DEFINITIONS name=value...] [BUILD_DEPENDS target...]
#                     [TIMEOUT seconds] [LABELS label...] [ENVIRONMENT name=value...]
#                     [FALLBACK_FONT_FUNCTIONS function...] [PROPERTIES name value...]
#                     [NO_PRETTY_VALUES])
# Sources are taken relative to the calling fragment's folder. Every test program links the test
# support (test_support: TempDir, ChildProcess) and sees tests/ and tests/support as include
# folders. Without QT it is a GoogleTest program (with gtest_main); with QT a Qt Test program run
# offscreen (qt_discover_tests, FALLBACK_FONT_FUNCTIONS as there). BUILD_DEPENDS names targets
# that must be built first (programs, language files) without being linked. PROPERTIES go to every
# entry of a GoogleTest program.
include_guard(GLOBAL)

function(vornaxel_add_test)
    cmake_parse_arguments(ARG "QT;NO_PRETTY_VALUES" "NAME;TIMEOUT"
                          "SOURCES;DEPENDS;DEFINITIONS;BUILD_DEPENDS;LABELS;ENVIRONMENT;FALLBACK_FONT_FUNCTIONS;PROPERTIES"
                          ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_SOURCES)
        message(FATAL_ERROR "vornaxel_add_test needs NAME and SOURCES")
    endif()
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "vornaxel_add_test(${ARG_NAME}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    set(sources "")
    foreach(source ${ARG_SOURCES})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
        list(APPEND sources ${source})
    endforeach()
    add_executable(${ARG_NAME} ${sources})
    target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/support)
    target_link_libraries(${ARG_NAME} PRIVATE test_support ${ARG_DEPENDS})
    if(ARG_DEFINITIONS)
        target_compile_definitions(${ARG_NAME} PRIVATE ${ARG_DEFINITIONS})
    endif()
    if(ARG_BUILD_DEPENDS)
        add_dependencies(${ARG_NAME} ${ARG_BUILD_DEPENDS})
    endif()

    if(ARG_QT)
        target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test)
        set(qt_args "")
        if(ARG_TIMEOUT)
            list(APPEND qt_args TIMEOUT ${ARG_TIMEOUT})
        endif()
        if(ARG_LABELS)
            list(APPEND qt_args LABELS ${ARG_LABELS})
        endif()
        if(ARG_ENVIRONMENT)
            list(APPEND qt_args ENVIRONMENT ${ARG_ENVIRONMENT})
        endif()
        if(ARG_FALLBACK_FONT_FUNCTIONS)
            list(APPEND qt_args FALLBACK_FONT_FUNCTIONS ${ARG_FALLBACK_FONT_FUNCTIONS})
        endif()
        qt_discover_tests(${ARG_NAME} ${qt_args})
        return()
    endif()

    target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest_main)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 60)
    endif()
    set(properties TIMEOUT ${ARG_TIMEOUT} ${ARG_PROPERTIES})
    if(ARG_LABELS)
        list(APPEND properties LABELS ${ARG_LABELS})
    endif()
    if(ARG_ENVIRONMENT)
        list(APPEND properties ENVIRONMENT ${ARG_ENVIRONMENT})
    endif()
    set(pretty "")
    if(ARG_NO_PRETTY_VALUES)
        set(pretty NO_PRETTY_VALUES)
    endif()
    gtest_discover_tests(${ARG_NAME} ${pretty} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
