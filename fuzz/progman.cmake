# Command texts and desktop-entry values of the program-group service.
add_executable(fuzz_progman ${CMAKE_CURRENT_LIST_DIR}/FuzzProgman.cpp)
target_link_libraries(fuzz_progman PRIVATE platform_progman)
target_link_options(fuzz_progman PRIVATE -fsanitize=fuzzer)
set_target_properties(fuzz_progman PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
