# The installer's file copy against cp -r. Not a CTest test; run build/bin/bench_copy [FOLDER].
add_executable(bench_copy ${CMAKE_CURRENT_LIST_DIR}/CopyBench.cpp)
target_link_libraries(bench_copy PRIVATE installer_filelow)
