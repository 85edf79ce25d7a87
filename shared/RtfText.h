#pragma once
// Text inside RTF: values written so that every reader shows them as written, whatever the
// template's code page or the font at the marker, and markers found the way a reader sees the
// text, across the control words, groups and line breaks a word processor puts inside them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TRtfCodePage;

// The UTF-8 value as RTF text: "\", "{", "}" as control symbols, "<" as \'3c (so that no later
// search takes it for a marker), a line break (CR LF, LF, CR, VT, U+2028, U+2029) as \line, a
// tab as \tab, other control characters (C0, DEL, C1) left out, and every character outside
// ASCII as \uN (signed 16-bit; two of them, a surrogate pair, beyond the basic plane) followed
// by the uc fallback characters in force at the place: with uc 1 the character's byte in the
// template's code page where it has one (as word processors write it, for readers blind to
// \uN), else "?" each, or a space ending the control word when uc is 0. Bytes that are not UTF-8
// become U+FFFD. A value without these comes back unchanged.
std::string EscapeRtfUtf8(std::string_view utf8, int uc = 1,
                          const TRtfCodePage* codePage = nullptr);
// The same for a CP1252 value.
std::string EscapeRtfText(std::string_view cp1252, int uc = 1,
                          const TRtfCodePage* codePage = nullptr);
// True when EscapeRtfText would change the CP1252 value.
bool NeedsRtfEscape(std::string_view cp1252);

// A marker as a reader sees it: a "<" written as such (an escaped one is text), then 1 to 255
// name characters, then ">". Name characters are any visible characters but < > @ / \ = " :,
// the first a letter (of any script), a digit, "_" or "~"; a paragraph, line, cell, page or
// section break, or a tab, ends the candidate. A lower-case HTML tag name alone ("<b>", "<br>")
// is no marker either. So "3 < 4", "a <= b", "<info@firma.de>", "<https://firma.de>" and
// "</p>" stay text. Control words, groups, CR and LF, and groups that show nothing (hidden
// {\*...} destinations, font and colour tables, pictures, shape properties, ...) may lie
// between the characters; footnotes, text boxes and field results are text a reader sees.
// Characters written as bytes (\'hh or raw) are read in the document's code page (\ansicpg).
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
    // The visible name in UTF-8.
    std::string Utf8Name;
    int Uc = 1;                // \ucN in force at the "<"
    std::vector<Piece> Pieces; // in order; the first begins at Start
};

// Every marker of the document, in order ("<~" markers only when keysOnly).
std::vector<TRtfMarker> FindRtfMarkers(std::string_view doc, bool keysOnly = false);

// Where the document's first group ends (behind its "}"); npos when it never closes.
std::size_t RtfDocumentEnd(std::string_view doc);
