#pragma once
// Where a dBASE table names its code page: the language-driver byte of its header, or a ".cpg"
// file beside it (as GIS programs write them).
#include <string>

// The code page number of a language-driver byte; 0 when the byte names none we know.
int LanguageDriverCodePage(unsigned char id);
// The iconv name of a ".cpg" file's text ("1252", "ANSI 1251", "UTF-8", "88591", "CP850"); other
// texts are handed on as names iconv may know ("ISO-8859-1", "KOI8-R"), empty gives empty.
std::string CpgCodePage(std::string text);
