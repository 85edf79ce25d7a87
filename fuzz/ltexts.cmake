# The RTF document component on arbitrary documents.
add_fuzz_target(fuzz_ltexts FuzzLTexts.cpp shared_ltexts)
