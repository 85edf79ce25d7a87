# Command texts and desktop-entry values of the program-group service.
add_fuzz_target(fuzz_progman FuzzProgman.cpp platform_progman)
