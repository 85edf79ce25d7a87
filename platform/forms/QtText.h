#pragma once
// The boundary between the library's CP1252 texts and Qt's QString.
#include <QString>

#include <string>

// A CP1252 text as Qt shows it.
QString QStr(const std::string& ansi);
// A Qt text as CP1252; characters CP1252 lacks become "?".
std::string AnsiStr(const QString& text);
