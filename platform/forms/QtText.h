#pragma once
// The boundary between the library's CP1252 texts and Qt's QString.
#include "FilePath.h"

#include <QString>

#include <string>

// A library text (CP1252; what CP1252 lacks as UTF-8, see CodePage.h) as Qt shows it.
QString QStr(const std::string& ansi);
// A Qt text as a library text, every character kept (texts of windows in any language, read
// back to be translated again or saved in a language file).
std::string TextOfQt(const QString& text);
// A Qt text as CP1252; characters CP1252 lacks become "?".
std::string AnsiStr(const QString& text);
// A file name as a widget shows it (bytes that are not UTF-8 as U+FFFD). Only for showing.
QString QPath(const FilePath& path);
// A name typed by the user or chosen in a Qt dialog, in the system's encoding of names.
FilePath PathOfQt(const QString& text);
