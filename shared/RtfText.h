#pragma once
// Plain CP1252 text inside RTF: values written so that no reader takes them for RTF syntax, and
// marker names read back the way word processors save them (non-ASCII letters as \'hh or \uN).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The value as RTF text: "\", "{", "}" as control symbols, bytes 0x80-0xFF as \'hh, a line
// break (CR LF, LF or CR) as \line, a tab as \tab. A value without these comes back unchanged.
std::string EscapeRtfText(std::string_view value);
// True when EscapeRtfText would change the value.
bool NeedsRtfEscape(std::string_view value);

// The CP1252 text of a marker name written with \'hh, \uN (followed by uc fallback
// characters), \\, \{ or \}. A name holding any other control word or a group, or a \uN that
// CP1252 lacks, is returned as written, so that it only matches the same spelling.
std::string DecodeMarkerName(std::string_view raw, int uc);

// The \ucN in force at a position, for decoding marker names: follows groups and \uc control
// words through the document, forwards only.
class TRtfUcTracker {
public:
    // The value at position of the document; positions never go back between calls.
    int At(std::string_view doc, std::size_t position);

private:
    std::size_t scanned_ = 0;
    // The uc values of the enclosing groups: the current one last.
    std::vector<int> stack_{1};
    // Bytes of \bin data still to pass over.
    std::size_t binary_ = 0;
};
