# What test programs and benchmarks share, compiled once: a folder of its own per test (TempDir)
# and starting programs as child processes (ChildProcess).
include_guard(GLOBAL)
add_library(test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/TempDir.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/ChildProcess.cpp)
target_include_directories(test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_support PUBLIC platform_core)
