# The dBASE and Paradox readers, fed table bytes and the file beside the table.
add_fuzz_target(fuzz_dbf FuzzDbf.cpp platform_tables)
add_fuzz_target(fuzz_paradox FuzzParadox.cpp platform_tables)
