add_executable(bench_ltexts ${CMAKE_CURRENT_LIST_DIR}/LTextsBench.cpp)
target_link_libraries(bench_ltexts PRIVATE shared_ltexts benchmark::benchmark)
