# Language-aware windows: the form translation, the dialog template, the memo and the two
# language dialogs. Only with a window system.
if(BUILD_GUI)
    add_library(shared_forms STATIC
        ${CMAKE_CURRENT_LIST_DIR}/Lngforms.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LgForms.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Lform2s.cpp ${CMAKE_CURRENT_LIST_DIR}/Lform2s.ui
        ${CMAKE_CURRENT_LIST_DIR}/LngMemos.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LSelCos.cpp ${CMAKE_CURRENT_LIST_DIR}/LSelCos.ui
        ${CMAKE_CURRENT_LIST_DIR}/LngInps.cpp ${CMAKE_CURRENT_LIST_DIR}/LngInps.ui)
    target_include_directories(shared_forms PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(shared_forms PUBLIC shared_core platform_forms Qt6::Widgets)
endif()
