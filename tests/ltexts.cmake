# The RTF document component, its picture embedding and the DIB and metafile writers.
vornaxel_add_test(NAME ltexts_tests
    SOURCES LTextsTest.cpp LTextsFileTest.cpp LTextsFillTest.cpp LTextsMarkerTest.cpp
            LTextsPrintFileTest.cpp LTextsPictureTest.cpp LTextsPictureFormatTest.cpp
            MetafileWriterTest.cpp
    DEPENDS shared_ltexts
    DEFINITIONS LTEXTS_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data/ltexts")

# Print files read by LibreOffice (converted to PDF, read with pdftotext and pdftoppm). Slow: one
# label, one at a time, and the conversions of a run kept in the build folder by content, so
# that the rows share one LibreOffice call. Skipped where LibreOffice is not installed.
vornaxel_add_test(NAME ltexts_office_tests
    SOURCES LTextsOfficeTest.cpp LTextsScriptOfficeTest.cpp support/OfficeConverter.cpp
    DEPENDS shared_ltexts
    DEFINITIONS LTEXTS_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data/ltexts"
    LABELS office TIMEOUT 900 PROPERTIES RESOURCE_LOCK office
    ENVIRONMENT LTEXTS_OFFICE_CACHE=${CMAKE_CURRENT_BINARY_DIR}/office-cache)
