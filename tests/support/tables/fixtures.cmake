# Writers of small dBASE and Paradox tables, shared by the table tests, the converter tests and
# the benchmarks.
include_guard(GLOBAL)
add_library(tables_fixtures STATIC
    ${CMAKE_CURRENT_LIST_DIR}/DbfFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParadoxFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableTestUtil.cpp)
target_include_directories(tables_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tables_fixtures PUBLIC platform_tables)
