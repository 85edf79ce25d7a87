# The language tool's readers of translation tools' files (PO, TS).
set(lngtool_dir ${CMAKE_SOURCE_DIR}/tools/lngtool)
add_fuzz_target(fuzz_exchange FuzzExchange.cpp shared_core)
target_sources(fuzz_exchange PRIVATE ${lngtool_dir}/LngEntries.cpp ${lngtool_dir}/PoFile.cpp
                                     ${lngtool_dir}/TsFile.cpp)
target_include_directories(fuzz_exchange PRIVATE ${lngtool_dir})
