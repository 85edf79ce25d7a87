# The RTF document component on arbitrary documents.
add_executable(fuzz_ltexts ${CMAKE_CURRENT_LIST_DIR}/FuzzLTexts.cpp)
target_link_libraries(fuzz_ltexts PRIVATE shared_ltexts)
target_link_options(fuzz_ltexts PRIVATE -fsanitize=fuzzer)
set_target_properties(fuzz_ltexts PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
