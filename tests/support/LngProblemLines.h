#pragma once
// One line of each kind a language file check finds, shared by the language tool's and the
// editor's tests: each row's line follows "~OK=OK" (line 1), so its problems are in line 2.
#include "LngCheck.h"

#include <string>
#include <vector>

struct LngProblemLine {
    const char* Name;
    std::string Line; // UTF-8
    std::vector<TLngProblemKind> Kinds;
};

inline std::vector<LngProblemLine> LngProblemLines() {
    using K = TLngProblemKind;
    return {
        {"translated", "~FILE=&Datei \xC3\xBC", {}},
        {"no value", "~A=", {K::MissingTranslation}},
        {"key as value", "~B=~B", {K::MissingTranslation}},
        {"key in other case", "~C=~c", {}},
        {"duplicate key", "~ok=wieder", {K::DuplicateKey}},
        {"no equals", "~NOVALUE", {K::MissingTranslation, K::NoEquals}},
        {"empty key", " =Wert", {K::EmptyKey}},
        {"no tilde", "NOTILDE=x", {K::NoTilde}},
        {"value of 255", "~MAX=" + std::string(255, 'x'), {}},
        {"value over 255", "~LONG=" + std::string(256, 'x'), {K::ValueTooLong}},
        {"not in code page",
         "~PL=\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         {K::NotInCodePage}},
        {"euro is in it", "~EUR=5 \xE2\x82\xAC", {}},
        {"control character",
         "~CTL=a\x01"
         "b",
         {K::ControlCharacter}},
        {"escape sequence", "~ESC=\x1B[31mrot", {K::ControlCharacter}},
        {"tab is text", "~TAB=a\tb", {}},
        // "Wählen" saved as UTF-8 and read as code page 1252: "WÃ¤hlen".
        {"utf8 in code page 1252", "~UTF=W\xC3\x83\xC2\xA4hlen", {K::Utf8Text}},
        {"latin text that is no utf8", "~LAT=\xC3\xA4\xC3\xB6\xC3\xBC", {}},
    };
}
