# The installer's window, its info box and the setup program. Only with a window system.
if(BUILD_GUI)
    add_library(installer_setup STATIC
        ${CMAKE_CURRENT_LIST_DIR}/Setupmai.cpp ${CMAKE_CURRENT_LIST_DIR}/Setupmai.ui
        ${CMAKE_CURRENT_LIST_DIR}/SetupmaiRun.cpp ${CMAKE_CURRENT_LIST_DIR}/SetupmaiGroup.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SetupmaiRecord.cpp ${CMAKE_CURRENT_LIST_DIR}/Unattended.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Info.cpp ${CMAKE_CURRENT_LIST_DIR}/Info.ui)
    target_include_directories(installer_setup PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(installer_setup PUBLIC shared_mainforms installer_filelow installer_record
                                                 installer_core
                                                 platform_progman)

    add_executable(setup ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
    target_link_libraries(setup PRIVATE installer_setup)
    # Its language files are written beside it.
    add_dependencies(setup language_files)
endif()
