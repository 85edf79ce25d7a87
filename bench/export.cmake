# vornaxel-export against a shapelib loop, a plain C reader and a pxlib loop, whole processes, in
# one run; prints the ratios. Not a CTest test; run build/bench/bench_export in a Release build.
# Without shapelib or pxlib (deps/test/tables.txt) it is left out.
if(NOT BUILD_GUI)
    return() # vornaxel-export is built with the converter's windows
endif()
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND AND NOT TARGET PkgConfig::SHAPELIB)
    pkg_check_modules(SHAPELIB QUIET IMPORTED_TARGET shapelib)
endif()
if(PkgConfig_FOUND AND NOT TARGET PkgConfig::PXLIB)
    pkg_check_modules(PXLIB QUIET IMPORTED_TARGET pxlib)
endif()
if(NOT TARGET PkgConfig::SHAPELIB OR NOT TARGET PkgConfig::PXLIB)
    message(STATUS "bench_export left out: shapelib or pxlib not found")
    return()
endif()
include(${CMAKE_SOURCE_DIR}/tests/support/tables/fixtures.cmake)
add_executable(bench_export ${CMAKE_CURRENT_LIST_DIR}/ExportRatioBench.cpp)
target_link_libraries(bench_export PRIVATE platform_core tables_fixtures test_support PkgConfig::SHAPELIB
                                           PkgConfig::PXLIB)
target_compile_definitions(bench_export PRIVATE
    CONVERTER_EXPORT_PROGRAM="$<TARGET_FILE:vornaxel-export>")
add_dependencies(bench_export vornaxel-export)
