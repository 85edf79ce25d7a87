# The calendar delivery's unchanged second run: vornaxel-export --caldav with 2,000 records
# against the small test server, with calendar-multiget and without (one GET per event, as
# before the REPORT was used); its requests and time. Not a CTest test; run
# build/bench/bench_caldav [--records N] [--program OTHER-vornaxel-export].
if(NOT BUILD_GUI)
    return() # vornaxel-export is built with the converter's windows
endif()
include(${CMAKE_SOURCE_DIR}/tests/support/tables/fixtures.cmake)
add_executable(bench_caldav ${CMAKE_CURRENT_LIST_DIR}/CaldavBench.cpp)
target_link_libraries(bench_caldav PRIVATE tables_fixtures test_support)
target_compile_definitions(bench_caldav PRIVATE
    CONVERTER_EXPORT_PROGRAM="$<TARGET_FILE:vornaxel-export>"
    CALDAV_FAKE_SERVER="${CMAKE_SOURCE_DIR}/tests/caldav_fake_server.py")
add_dependencies(bench_caldav vornaxel-export)
