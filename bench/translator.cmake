add_executable(bench_translator ${CMAKE_CURRENT_LIST_DIR}/TranslatorBench.cpp)
target_link_libraries(bench_translator PRIVATE shared_core test_support benchmark::benchmark)
