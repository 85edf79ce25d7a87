/*
 * Turns the two marks a dBASE table can carry for its code page into a number or a name.
 * TDbfReader tries the ".cpg" text first and falls back on the driver byte when TTextRecoder does
 * not support that name. Neither function checks whether a conversion exists; that is left to the
 * caller.
 */
#include "DbfCodePage.h"

#include "TextRecoder.h"

#include <algorithm>
#include <cstring>

int LanguageDriverCodePage(unsigned char id) {
    switch (id) {
    case 0x01:
    case 0x09:
    case 0x0B:
    case 0x0D:
    case 0x0F:
    case 0x11:
    case 0x15:
    case 0x18:
    case 0x19:
    case 0x1B:
        return 437;
    case 0x02:
    case 0x0A:
    case 0x0E:
    case 0x10:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x1A:
    case 0x1D:
    case 0x25:
    case 0x37:
        return 850;
    case 0x03:
    case 0x57:
    case 0x58:
    case 0x59:
        return 1252;
    case 0x04:
        return 10000;
    case 0x08:
    case 0x17:
    case 0x66:
        return 865;
    case 0x13:
    case 0x7B:
        return 932;
    case 0x1C:
    case 0x6C:
        return 863;
    case 0x1F:
    case 0x22:
    case 0x23:
    case 0x40:
    case 0x64:
    case 0x87:
        return 852;
    case 0x24:
        return 860;
    case 0x26:
    case 0x65:
        return 866;
    case 0x4D:
    case 0x7A:
        return 936;
    case 0x4E:
    case 0x79:
        return 949;
    case 0x4F:
    case 0x78:
        return 950;
    case 0x50:
    case 0x7C:
        return 874;
    case 0x67:
        return 861;
    case 0x69: // Mazovia (Polish DOS)
        return 620;
    case 0x6A:
    case 0x86:
        return 737;
    case 0x6B:
    case 0x88:
        return 857;
    case 0x7D:
        return 1255;
    case 0x7E:
        return 1256;
    case 0x96:
        return 10007;
    case 0x97:
        return 10029;
    case 0x98:
        return 10006;
    case 0xC8:
        return 1250;
    case 0xC9:
        return 1251;
    case 0xCA:
        return 1254;
    case 0xCB:
        return 1253;
    case 0xCC:
        return 1257;
    case 0xF0:
        return 65001;
    default:
        return 0;
    }
}

std::string CpgCodePage(std::string text) {
    // The cast keeps bytes from 0x80 up from counting as negative and being trimmed where char is
    // signed.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    size_t b = 0;
    while (b < text.size() && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    text = text.substr(b);
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    if (text.empty())
        return {};
    if (text == "UTF-8" || text == "UTF8")
        return "UTF-8";
    // A copy, so that a text that turns out not to be a number is returned with its prefix.
    std::string digits = text;
    // Each prefix is tried once, in this order, on what the earlier ones left: "OEM CP850" becomes
    // "CP850", then "850".
    for (const char* prefix : {"ANSI ", "OEM ", "WINDOWS-", "CP"})
        if (digits.rfind(prefix, 0) == 0)
            digits = digits.substr(std::strlen(prefix));
    // At most six digits, so std::stoi cannot overflow.
    if (!digits.empty() && digits.size() <= 6 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // "885915" gives "ISO-8859-15"; a bare "8859" has no part number and is looked up as a
        // code page number.
        if (digits.size() >= 5 && digits.rfind("8859", 0) == 0)
            return "ISO-8859-" + digits.substr(4);
        return CodePageName(std::stoi(digits));
    }
    return text; // a name iconv may know ("ISO-8859-1", "KOI8-R")
}
