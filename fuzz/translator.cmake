# Language files and INI files.
add_fuzz_target(fuzz_language Fuzzlanguage.cpp shared_core)
add_fuzz_target(fuzz_ini Fuzzini.cpp shared_core)
