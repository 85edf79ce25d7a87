# The RTF document component (templates, markers, pictures, print file).
add_library(shared_ltexts STATIC
    ${CMAKE_CURRENT_LIST_DIR}/LTexts.h
    ${CMAKE_CURRENT_LIST_DIR}/LTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsMarkers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsPdf.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LTextsPicture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RtfCodePage.h
    ${CMAKE_CURRENT_LIST_DIR}/RtfCodePage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RtfPrintFile.h
    ${CMAKE_CURRENT_LIST_DIR}/RtfPrintFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RtfText.h
    ${CMAKE_CURRENT_LIST_DIR}/RtfText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RtfWord.h
    ${CMAKE_CURRENT_LIST_DIR}/RtfWord.cpp)
target_include_directories(shared_ltexts PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(shared_ltexts PUBLIC shared_core platform_graphics Qt6::Core Qt6::Gui)
