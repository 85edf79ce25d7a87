# The main-window base and the language editor. Only with a window system.
if(BUILD_GUI)
    add_library(shared_mainforms STATIC
        ${CMAKE_CURRENT_LIST_DIR}/LgMForms.cpp ${CMAKE_CURRENT_LIST_DIR}/Lgmfor2s.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LngDialogs.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Lngedits.cpp ${CMAKE_CURRENT_LIST_DIR}/LngEdMemo.cpp)
    target_include_directories(shared_mainforms PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(shared_mainforms PUBLIC shared_forms platform_printing platform_help)
endif()
