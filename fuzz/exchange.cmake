# The language tool's readers of translation tools' files (PO, TS).
set(lngtool_dir ${CMAKE_SOURCE_DIR}/tools/lngtool)
add_executable(fuzz_exchange ${CMAKE_CURRENT_LIST_DIR}/FuzzExchange.cpp ${lngtool_dir}/LngEntries.cpp
                             ${lngtool_dir}/PoFile.cpp ${lngtool_dir}/TsFile.cpp)
target_include_directories(fuzz_exchange PRIVATE ${lngtool_dir})
target_link_libraries(fuzz_exchange PRIVATE shared_core)
target_link_options(fuzz_exchange PRIVATE -fsanitize=fuzzer)
set_target_properties(fuzz_exchange PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
