# Reading every field of large dBASE and Paradox tables as text: our readers against a shapelib
# and a pxlib read loop, in one run. Not a CTest test (too long for CI); run build/bench/bench_tables.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::SHAPELIB)
    pkg_check_modules(SHAPELIB REQUIRED IMPORTED_TARGET shapelib)
endif()
if(NOT TARGET PkgConfig::PXLIB)
    pkg_check_modules(PXLIB REQUIRED IMPORTED_TARGET pxlib)
endif()
include(${CMAKE_SOURCE_DIR}/tests/support/tables/fixtures.cmake)
add_executable(bench_tables ${CMAKE_CURRENT_LIST_DIR}/TablesBench.cpp)
target_link_libraries(bench_tables PRIVATE platform_tables tables_fixtures test_support PkgConfig::SHAPELIB
                                           PkgConfig::PXLIB benchmark::benchmark)
