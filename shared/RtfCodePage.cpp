/*
 * Converts between the bytes of legacy code pages and Unicode through iconv. ForNumber builds one
 * table per code page and keeps it; load fills in the single-byte characters and marks the lead
 * bytes, while ToUnicode converts a pair on demand. OfCharset supplies the number for ForNumber;
 * its 0 for an unlisted charset matches no code page, so ForNumber then returns null.
 */
#include "RtfCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct Name {
    int Number;
    const char* Iconv;
};

// The code pages RTF writers name, by the names glibc's iconv gives them.
constexpr Name Names[] = {{437, "CP437"},   {850, "CP850"},   {852, "CP852"},      {866, "CP866"},
                          {874, "CP874"},   {932, "CP932"},   {936, "GBK"},        {949, "CP949"},
                          {950, "BIG5"},    {1250, "CP1250"}, {1251, "CP1251"},    {1252, "CP1252"},
                          {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"},    {1256, "CP1256"},
                          {1257, "CP1257"}, {1258, "CP1258"}, {10000, "MACINTOSH"}};

// Converts the bytes to one UTF-32 character; 0 when they are not exactly one.
std::uint32_t convert(const char* name, const char* bytes, size_t length) {
    // The explicit LE form keeps iconv from writing a byte order mark, which would count as a
    // second character below.
    iconv_t cd = ::iconv_open("UTF-32LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    char in[2] = {bytes[0], length > 1 ? bytes[1] : '\0'};
    // Room for two characters, so a pair that is really two single ones converts in full and is
    // then rejected by the outLeft test.
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = length;
    size_t outLeft = sizeof out;
    const size_t result = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (result == static_cast<size_t>(-1) || inLeft != 0 || outLeft != sizeof out - 4)
        return 0;
    return static_cast<std::uint32_t>(out[0]) | (static_cast<std::uint32_t>(out[1]) << 8) |
           (static_cast<std::uint32_t>(out[2]) << 16) | (static_cast<std::uint32_t>(out[3]) << 24);
}

} // namespace

TRtfCodePage::TRtfCodePage(int number) : number_(number) {}

bool TRtfCodePage::load() {
    for (const auto& n : Names)
        if (n.Number == number_)
            name_ = n.Iconv;
    if (!name_)
        return false;
    const bool twoBytes = number_ == 932 || number_ == 936 || number_ == 949 || number_ == 950;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        single_[b] = b < 0x80 ? static_cast<std::uint32_t>(b) : convert(name_, &byte, 1);
        // A lead byte: no character alone, but one with a common trail byte.
        if (twoBytes && b >= 0x81 && single_[b] == 0) {
            // Two trail bytes are tried because the valid ranges differ: 0x40 is no trail byte in
            // code page 949, but 0xA1 is.
            const char pair[2] = {byte, '\x40'};
            const char pair2[2] = {byte, '\xA1'};
            lead_[b] = convert(name_, pair, 2) != 0 || convert(name_, pair2, 2) != 0;
        }
    }
    return single_[static_cast<unsigned char>('A')] == 'A';
}

std::uint32_t TRtfCodePage::ToUnicode(unsigned char lead, unsigned char trail) const {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    return convert(name_, pair, 2);
}

int TRtfCodePage::FromUnicode(std::uint32_t character) const {
    // Bytes without a character hold 0 in single_, so a search for 0 would match one of them.
    if (character == 0)
        return -1;
    // The lowest matching byte wins: 0x20AC in code page 1252 gives 128. Characters that need two
    // bytes are not found and give -1.
    for (int b = 0; b < 256; ++b)
        if (single_[b] == character && !lead_[b])
            return b;
    return -1;
}

const TRtfCodePage* TRtfCodePage::ForNumber(int codePage) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<TRtfCodePage>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = tables.find(codePage);
    if (found != tables.end())
        return found->second.get();
    std::unique_ptr<TRtfCodePage> table(new TRtfCodePage(codePage));
    if (!table->load())
        table.reset();
    // A failed load is stored as null too, so the next request returns null without trying again.
    // Entries are never erased, so returned pointers stay valid.
    return (tables[codePage] = std::move(table)).get();
}

int TRtfCodePage::OfCharset(int charset) {
    static constexpr std::pair<int, int> charsets[] = {
        {0, 1252},   {77, 10000}, {128, 932},  {129, 949},  {134, 936},  {136, 950},
        {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
        {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850}};
    for (const auto& [set, page] : charsets)
        if (set == charset)
            return page;
    return 0;
}
