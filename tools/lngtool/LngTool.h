#pragma once
// The language tool's work, apart from its command line so that tests can call it.
#include "StringList.h"

#include <string>
#include <vector>

struct TLngProblem {
    int Line; // 1-based
    std::string Kind;
    std::string Text;
};

// Lines that lack a translation (as the editor's search sees it), duplicate keys (as the
// translator compares them), keys not beginning with "~", values over 255 characters.
std::vector<TLngProblem> CheckLanguageLines(const TStringList& lines);

// Joins plain sources into one language file: lines beginning with "#" and blank lines are
// dropped, every other line is kept as it stands; scrambled unless plain.
TStringList JoinSources(const std::vector<TStringList>& sources, bool plain);

// Keys (upper-cased as the translator compares them) that one file has and the other lacks.
std::vector<std::string> KeysMissingIn(const TStringList& have, const TStringList& lack);

// Command-line entry; returns the exit code.
int RunLngTool(const std::vector<std::string>& args);
