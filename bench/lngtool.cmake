# The language tool on a file of 600,000 lines, beside msgfmt --check on the same PO: in an
# optimised build check within 1 s of processor time and 50 MB, and the lean commands within 4
# times the file's size (a Debug build only prints the figures); the others' figures are printed.
add_test(NAME bench.lngtool
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lngtool_bench.sh $<TARGET_FILE:lngtool> 600000
                 $<CONFIG>)
set_tests_properties(bench.lngtool PROPERTIES TIMEOUT 600 LABELS bench)
