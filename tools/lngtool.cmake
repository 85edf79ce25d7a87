# The language tool: scrambles, checks and builds language files.
add_library(lngtool_lib STATIC
    ${CMAKE_CURRENT_LIST_DIR}/lngtool/LngTool.cpp ${CMAKE_CURRENT_LIST_DIR}/lngtool/LngEntries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lngtool/LngImport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lngtool/PoFile.cpp ${CMAKE_CURRENT_LIST_DIR}/lngtool/TsFile.cpp)
target_include_directories(lngtool_lib PUBLIC ${CMAKE_CURRENT_LIST_DIR}/lngtool)
target_link_libraries(lngtool_lib PUBLIC shared_core)
add_executable(lngtool ${CMAKE_CURRENT_LIST_DIR}/lngtool/main.cpp)
target_link_libraries(lngtool PRIVATE lngtool_lib)
# A name of its own in a shared bin/ folder, in the build tree as installed.
set_target_properties(lngtool PROPERTIES OUTPUT_NAME vornaxel-lngtool)
