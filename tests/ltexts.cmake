# The RTF document component, its picture embedding and the DIB and metafile writers.
add_executable(ltexts_tests
    ${CMAKE_CURRENT_LIST_DIR}/LTextsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsFillTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsMarkerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsPrintFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsPictureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsPictureFormatTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MetafileWriterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(ltexts_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ltexts_tests PRIVATE shared_ltexts GTest::gtest_main)
target_compile_definitions(ltexts_tests PRIVATE LTEXTS_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data/ltexts")
gtest_discover_tests(ltexts_tests PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 60)

# Print files read by LibreOffice (converted to PDF, read with pdftotext and pdftoppm). Slow: one
# label, one at a time, and the conversions of a run kept in the build folder by content, so
# that the rows share one LibreOffice call. Skipped where LibreOffice is not installed.
add_executable(ltexts_office_tests
    ${CMAKE_CURRENT_LIST_DIR}/LTextsOfficeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsScriptOfficeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/OfficeConverter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/ChildProcess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/TempDir.cpp)
target_include_directories(ltexts_office_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ltexts_office_tests PRIVATE shared_ltexts GTest::gtest_main)
target_compile_definitions(ltexts_office_tests PRIVATE LTEXTS_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data/ltexts")
gtest_discover_tests(ltexts_office_tests DISCOVERY_TIMEOUT 60 PROPERTIES
    LABELS office TIMEOUT 900 RESOURCE_LOCK office
    ENVIRONMENT LTEXTS_OFFICE_CACHE=${CMAKE_CURRENT_BINARY_DIR}/office-cache)
