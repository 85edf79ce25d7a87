#pragma once
// The language tool's work, apart from its command line so that tests can call it.
#include "StringList.h"

#include <string>
#include <vector>

// Joins plain sources into one language file: lines beginning with "#" and blank lines are
// dropped, every other line is kept as it stands; scrambled unless plain.
TStringList JoinSources(const std::vector<TStringList>& sources, bool plain);

// Keys (upper-cased as the translator compares them) that one file has and the other lacks.
std::vector<std::string> KeysMissingIn(const TStringList& have, const TStringList& lack);

// Command-line entry; returns the exit code (0 fine, 1 problems found or input refused,
// 2 usage or file errors). Reports go to standard output, errors to standard error.
int RunLngTool(const std::vector<std::string>& args);
