#pragma once
// Documents appended to an RTF print file: each keeps its words whatever code page the print
// file was begun in, and may start on a page of its own in every reader.
#include <string>
#include <string_view>

// The code page of the document's 8-bit text: its \ansicpgN, else that of \mac (10000), \pc
// (437) or \pca (850), else 1252. Read from the header, before the first group.
int RtfDocumentCodePage(std::string_view doc);

// The code page the \uN fallbacks of values may be written in: the document's, when every font
// of its font table is in it (or has no charset, the default or the symbol charset); 0 when a
// font is in another, since a reader blind to \uN would read the byte in that font's.
int RtfFallbackCodePage(std::string_view doc);

// The body of a document appended to a print file in printCodePage (the document's groups from
// its font table on, without its final "}"). With newPage it begins a section of its own on a new
// page: a \sect before it, and its first section's \sbknone (\sbkcol, \sbkeven, \sbkodd) made
// \sbkpage, since a reader would let those carry the letter on the page before. Where the code
// page of its text (the font's \fcharset, else docCodePage) is not printCodePage, its 8-bit
// characters (\'hh and raw bytes) become \uN, so that no reader reads them in the print file's
// code page. Symbol fonts and binary data are left as they are.
std::string RtfAppendedBody(std::string_view body, int docCodePage, int printCodePage,
                            bool newPage);
