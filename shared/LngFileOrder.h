#pragma once
// A language file's own order and line breaks, kept when the editor writes it back: the editor
// shows the used keys first, but Save puts every line where the file had it.
#include "StringList.h"

#include <string>

// The line break the file uses: the first one found ("\r\n", "\n" or "\r"); "\r\n" when the
// file has none, as the programs write.
std::string LineBreakOf(const std::string& bytes);

// The lines of text in the order of file: each line of file is replaced by the text's line of
// the same key (the n-th of a key by the n-th; a line without "=" by the same line), lines the
// text no longer has are left out, and the text's lines the file lacks follow at the end in the
// text's order.
TStringList InFileOrder(const TStringList& text, const TStringList& file);

// The lines, each followed by lineBreak.
std::string JoinLines(const TStringList& lines, const std::string& lineBreak);
