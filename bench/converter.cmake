# The converter's export end to end: vornaxel-export on dBASE and Paradox tables of 1,000 and
# 1,000,000 records, its time and its peak memory. Not a CTest test; run build/bench/bench_converter.
if(NOT BUILD_GUI)
    return() # vornaxel-export is built with the converter's windows
endif()
include(${CMAKE_SOURCE_DIR}/tests/support/tables/fixtures.cmake)
add_executable(bench_converter ${CMAKE_CURRENT_LIST_DIR}/ConverterBench.cpp)
target_link_libraries(bench_converter PRIVATE tables_fixtures test_support benchmark::benchmark)
target_compile_definitions(bench_converter PRIVATE
    CONVERTER_EXPORT_PROGRAM="$<TARGET_FILE:vornaxel-export>")
add_dependencies(bench_converter vornaxel-export)
