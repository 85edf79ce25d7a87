add_executable(bench_translator ${CMAKE_CURRENT_LIST_DIR}/TranslatorBench.cpp
                                ${CMAKE_SOURCE_DIR}/tests/support/TempDir.cpp)
target_include_directories(bench_translator PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_translator PRIVATE shared_core benchmark::benchmark)
