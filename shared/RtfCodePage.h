#pragma once
// The code pages an RTF file's 8-bit text is written in (\ansicpgN, a font's \fcharsetN), as
// tables from the system's iconv: bytes to Unicode and back.
#include <cstdint>

class TRtfCodePage {
public:
    // The table of that Windows code page; null when the system knows no such code page.
    // Tables are made once and live as long as the program.
    static const TRtfCodePage* ForNumber(int codePage);
    // The code page a font's \fcharset stands for; 0 for none (the symbol charset, unknown ones).
    static int OfCharset(int charset);

    int Number() const { return number_; }
    // Whether the byte starts a character of two bytes (the Chinese, Japanese, Korean pages).
    bool IsLead(unsigned char byte) const { return lead_[byte]; }
    // The character of a single byte, or of a lead byte and its trail byte; 0 when none.
    std::uint32_t ToUnicode(unsigned char byte) const { return single_[byte]; }
    std::uint32_t ToUnicode(unsigned char lead, unsigned char trail) const;
    // The byte of a character where the code page holds it in one byte; -1 otherwise.
    int FromUnicode(std::uint32_t character) const;

private:
    explicit TRtfCodePage(int number);
    bool load();

    int number_;
    const char* name_ = nullptr;
    std::uint32_t single_[256] = {};
    bool lead_[256] = {};
};
