#pragma once
// Text inside RTF: values written so that every reader shows them as written, whatever the
// template's code page or the font at the marker, and markers found the way a reader sees the
// text, across the control words, groups and line breaks a word processor puts inside them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The UTF-8 value as RTF text: "\", "{", "}" as control symbols, "<" as \'3c (so that no later
// search takes it for a marker), a line break (CR LF, LF or CR) as \line, a tab as \tab, and
// every character outside ASCII as \uN (signed 16-bit; two of them, a surrogate pair, beyond the
// basic plane) followed by the uc fallback characters in force at the place ("?" each, or a
// space ending the control word when uc is 0). Bytes that are not UTF-8 become U+FFFD. A value
// without these comes back unchanged.
std::string EscapeRtfUtf8(std::string_view utf8, int uc = 1);
// The same for a CP1252 value.
std::string EscapeRtfText(std::string_view cp1252, int uc = 1);
// True when EscapeRtfText would change the CP1252 value.
bool NeedsRtfEscape(std::string_view cp1252);

// A marker as a reader sees it: a "<" written as such (an escaped one is text), then 1 to 255
// name characters, then ">". Name characters are any visible characters but "<", ">", "@",
// the first not a blank; a paragraph, line, cell, page or section break, or a tab, ends the
// candidate. So "3 < 4" and "<info@firma.de>" stay text. Control words, groups, CR and LF,
// and groups that show nothing ({\*...}, font and colour tables, pictures, ...) may lie
// between the characters.
struct TRtfMarker {
    // A stretch of the marker's characters' own bytes (with a \uN's fallback).
    struct Piece {
        std::size_t Begin = 0;
        std::size_t End = 0;    // behind the last byte
        bool AfterWord = false; // directly behind a control word that has no delimiter
    };
    std::size_t Start = 0; // the "<"
    std::size_t End = 0;   // behind the ">"
    // The visible name in CP1252; a character CP1252 lacks is spelled "\uN" (decimal).
    std::string Name;
    int Uc = 1;                // \ucN in force at the "<"
    std::vector<Piece> Pieces; // in order; the first begins at Start
};

// Every marker of the document, in order ("<~" markers only when keysOnly).
std::vector<TRtfMarker> FindRtfMarkers(std::string_view doc, bool keysOnly = false);

// Where the document's first group ends (behind its "}"); npos when it never closes.
std::size_t RtfDocumentEnd(std::string_view doc);
