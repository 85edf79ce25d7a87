/*
 * Converts table text byte by byte through 256-entry tables, or through iconv where a character
 * can take several bytes. The constructor chooses the mode by trying each high byte of the code
 * page alone, and Append then follows that mode. Tables of single-byte pages go into a
 * process-wide cache under a mutex, and each recoder copies what it needs from there. A recoder
 * itself has no lock, and Append changes its counter and its iconv state, so one recoder must not
 * be used by two threads at once.
 */
#include "TextRecoder.h"

#include "CodePage.h"
#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <map>
#include <mutex>

namespace {

// iconv_open reports failure as this value, not as null, so it also marks a Converter without a
// handle.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// Built tables are kept: opening many tables of one code page (the fuzzers do) costs one build.
struct AnsiTable {
    std::array<char, 256> bytes{};
    // Tells a "?" put in for a missing character from a real question mark in the text.
    std::array<bool, 256> lost{};
};

struct TableCache {
    std::mutex mutex;
    std::map<std::string, AnsiTable> tables;                       // single-byte code pages only
    std::map<std::string, std::array<std::uint32_t, 256>> unicode; // the same, as code points
};

constexpr std::uint32_t kNoCharacter = 0xFFFD;

// A local static is built on first use, and the language makes that safe between threads.
TableCache& cache() {
    static TableCache c;
    return c;
}

// One character of the code page as CP1252, by way of UTF-32.
enum class ByteResult { Mapped, Undefined, Incomplete };

// Decodes one byte on its own, after resetting what the previous byte left behind. EINVAL means
// that iconv wants more bytes, which marks a lead byte; other errors mean that the byte stands for
// nothing.
ByteResult decodeByte(iconv_t cd, unsigned char byte, std::uint32_t& u) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(byte);
    char* inPtr = &in;
    size_t inLeft = 1;
    u = 0;
    char* outPtr = reinterpret_cast<char*>(&u);
    size_t outLeft = sizeof u;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return errno == EINVAL ? ByteResult::Incomplete : ByteResult::Undefined;
    // Code pages with combining marks (1255, 1258) hold a base letter back until they see
    // whether a mark follows; the end of the text gives it.
    if (outLeft != 0)
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    if (outLeft != 0)
        return ByteResult::Incomplete; // a shift state, no character yet
    return ByteResult::Mapped;
}

bool isCp1252(const std::string& name) {
    return name == "CP1252" || name == "WINDOWS-1252";
}

} // namespace

struct TTextRecoder::Converter {
    iconv_t cd = kNoIconv;
    ~Converter() {
        if (cd != kNoIconv)
            iconv_close(cd);
    }
};

// The constructor keeps the name only if it can use it, so an unknown one leaves CodePage() empty
// and the comparison fails. The trial also puts a single-byte page into the cache.
bool TTextRecoder::Supports(const std::string& codePage) {
    if (codePage.empty())
        return false;
    return TTextRecoder(codePage).CodePage() == codePage;
}

TTextRecoder::TTextRecoder(const std::string& codePage, TTextForm form) : form_(form) {
    const bool unicode = form == TTextForm::Unicode;
    // Starts as CP1252, so the same table serves both an empty name and one that iconv does not
    // know.
    std::array<std::uint32_t, 256> codePoints{};
    for (unsigned b = 0; b < 256; ++b)
        codePoints[b] = AnsiCharToUnicode(static_cast<unsigned char>(b));
    if (codePage.empty() || isCp1252(codePage)) {
        codePage_ = codePage;
        if (unicode)
            buildUtf8Table(codePoints);
        // For Ansi the mode is still Identity here, and the bytes pass through unchanged.
        return;
    }
    auto& c = cache();
    {
        // The lock is not held while a table is built. Two threads may build the same one, and the
        // later simply stores equal contents over the first.
        std::lock_guard<std::mutex> lock(c.mutex);
        if (!unicode) {
            auto it = c.tables.find(codePage);
            if (it != c.tables.end()) {
                table_ = it->second.bytes;
                lost_ = it->second.lost;
                anyLost_ = std::find(lost_.begin(), lost_.end(), true) != lost_.end();
                mode_ = Mode::Table;
                codePage_ = codePage;
                return;
            }
        } else if (auto it = c.unicode.find(codePage); it != c.unicode.end()) {
            codePage_ = codePage;
            buildUtf8Table(it->second);
            return;
        }
    }
    // Naming the byte order keeps iconv from writing a byte order mark, which would fill
    // decodeByte's room for a single character.
    iconv_t cd = iconv_open("UTF-32LE", codePage.c_str());
    if (cd == kNoIconv) {
        // Unknown names are not kept: a file may name any text, known ones are few.
        if (unicode)
            buildUtf8Table(codePoints);
        return;
    }
    AnsiTable table;
    bool multiByte = false;
    // Stops at the first lead byte, as the half-filled tables are then not used. In UTF-8 the
    // bytes 0x80 to 0xC1 are merely undefined, and 0xC2 ends the loop.
    for (unsigned b = 0; b < 256 && !multiByte; ++b) {
        if (b < 0x80) {
            table.bytes[b] = static_cast<char>(b);
            codePoints[b] = b;
            continue;
        }
        std::uint32_t u = 0;
        const auto r = decodeByte(cd, static_cast<unsigned char>(b), u);
        if (r == ByteResult::Incomplete)
            multiByte = true;
        codePoints[b] = r == ByteResult::Mapped ? u : kNoCharacter;
        // Byte 0xB0 of CP850 is U+2591, which CP1252 lacks: the Ansi table gets "?" and marks it
        // lost, while the code point is kept for UTF-8.
        const int ansi = r == ByteResult::Mapped ? UnicodeToAnsiChar(u) : -1;
        table.bytes[b] = ansi < 0 ? '?' : static_cast<char>(ansi);
        table.lost[b] = ansi < 0;
    }
    codePage_ = codePage;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        // A handful of code pages occur in practice; the cap keeps odd names from growing it.
        if (!multiByte && c.tables.size() < 64) {
            // Both maps are filled together, so the size of one is enough for the cap. Past the
            // cap, a new page still works but is built anew for each recoder.
            c.tables[codePage] = table;
            c.unicode[codePage] = codePoints;
        }
    }
    if (multiByte) {
        converter_ = std::make_unique<Converter>();
        // The converter now owns the handle and closes it, so this branch must return before the
        // iconv_close below.
        converter_->cd = cd;
        mode_ = Mode::MultiByte;
        return;
    }
    iconv_close(cd);
    if (unicode) {
        buildUtf8Table(codePoints);
        return;
    }
    table_ = table.bytes;
    lost_ = table.lost;
    anyLost_ = std::find(lost_.begin(), lost_.end(), true) != lost_.end();
    mode_ = Mode::Table;
}

// Stores the bytes from the front and their count in the last slot: U+20AC becomes E2 82 AC and 3.
// Code points must lie below U+10000, since a fourth byte would take the slot of the count.
void TTextRecoder::buildUtf8Table(const std::array<std::uint32_t, 256>& codePoints) {
    for (size_t b = 0; b < 256; ++b) {
        std::string u;
        AppendUtf8(u, codePoints[b]);
        utf8_[b] = {};
        std::copy(u.begin(), u.end(), utf8_[b].begin());
        utf8_[b][3] = static_cast<char>(u.size());
    }
    mode_ = Mode::Utf8Table;
}

// Defined here because the unique_ptr can delete a Converter only where that type is complete.
TTextRecoder::~TTextRecoder() = default;

void TTextRecoder::Append(std::string& out, const char* data, std::size_t n) {
    switch (mode_) {
    case Mode::Identity:
        out.append(data, n);
        return;
    case Mode::Table: {
        const size_t start = out.size();
        // Growing may move the buffer, so data must not point into out.
        out.resize(start + n);
        char* dst = out.data() + start;
        for (size_t i = 0; i < n; ++i)
            dst[i] = table_[static_cast<unsigned char>(data[i])];
        // The second pass runs only for pages that can lose characters.
        if (anyLost_)
            for (size_t i = 0; i < n; ++i)
                replaced_ += lost_[static_cast<unsigned char>(data[i])] ? 1 : 0;
        return;
    }
    case Mode::Utf8Table: {
        // Room for the longest form once, then each byte's UTF-8 written in place: no append
        // per byte.
        const size_t start = out.size();
        out.resize(start + 3 * n);
        char* const begin = out.data();
        char* dst = begin + start;
        for (size_t i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(data[i]);
            if (b < 0x80) {
                *dst++ = static_cast<char>(b);
                continue;
            }
            const auto& u = utf8_[b];
            // Copies three bytes whatever the length, then advances by the real one, so the next
            // character or the final resize removes the surplus. Bytes 41 80 of CP1252 reserve six
            // places, write 41 E2 82 AC and are cut to four.
            dst[0] = u[0];
            dst[1] = u[1];
            dst[2] = u[2];
            dst += static_cast<size_t>(u[3]);
        }
        out.resize(static_cast<size_t>(dst - begin));
        return;
    }
    case Mode::MultiByte:
        appendMultiByte(out, data, n);
        return;
    }
}

void TTextRecoder::appendMultiByte(std::string& out, const char* data, std::size_t n) {
    iconv_t cd = converter_->cd;
    // Drops any state left from the previous value.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(data);
    size_t inLeft = n;
    std::uint32_t chunk[256];
    // After the text, one more round flushes what the converter holds back (a letter that a
    // combining mark might have followed): the end of a value is never lost.
    bool flushed = false;
    while (!flushed) {
        char* outPtr = reinterpret_cast<char*>(chunk);
        size_t outLeft = sizeof chunk;
        const bool last = inLeft == 0;
        const size_t r = last ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                              : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Only a successful flush ends the loop; one that runs out of room gets another round with
        // an empty chunk.
        flushed = last && r != static_cast<size_t>(-1);
        const size_t produced = (sizeof chunk - outLeft) / sizeof(std::uint32_t);
        // Output is taken before the error is looked at, so characters ahead of a bad byte also
        // come out ahead of its mark.
        for (size_t i = 0; i < produced; ++i) {
            if (form_ == TTextForm::Unicode) {
                AppendUtf8(out, chunk[i]);
                continue;
            }
            const int ansi = UnicodeToAnsiChar(chunk[i]);
            out.push_back(ansi < 0 ? '?' : static_cast<char>(ansi));
            replaced_ += ansi < 0 ? 1 : 0;
        }
        if (r == static_cast<size_t>(-1)) {
            // The chunk was full, and iconv has already advanced in and inLeft, so the next round
            // goes on from there.
            if (errno == E2BIG)
                continue;
            // With no input left there is no byte to skip, and trying again could go on forever.
            if (last)
                break;
            // An invalid or cut-off sequence: one character for its first byte, then go on.
            if (form_ == TTextForm::Unicode) {
                AppendUtf8(out, kNoCharacter);
            } else {
                out.push_back('?');
                ++replaced_;
            }
            // Skipping a single byte lets the text after it recover: 41 FF 42 read as UTF-8 gives
            // A, U+FFFD, B.
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

// The cases come first because 936 and 950 would otherwise get a plain "CP" name from the range
// below. A name is no promise that iconv knows it; Supports tells that.
std::string CodePageName(int number) {
    switch (number) {
    case 0:
        return {};
    case 65001:
        return "UTF-8";
    case 10000:
        return "MACINTOSH";
    case 10006:
        return "MACGREEK";
    case 10007:
        return "MACCYRILLIC";
    case 10029:
        return "MAC-CENTRALEUROPE";
    case 936:
        return "GBK";
    case 950:
        return "BIG5";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    default:
        break;
    }
    // 28591 gives ISO-8859-1 and 28605 gives ISO-8859-15.
    if (number >= 28591 && number <= 28605)
        return "ISO-8859-" + std::to_string(number - 28590);
    if (number > 0 && number < 2000)
        return "CP" + std::to_string(number);
    return {};
}

const std::vector<int>& OfferedCodePages() {
    // Tried once, on the first call, and kept for the life of the program, in the order of the
    // candidates. What is offered depends on the system's iconv, except for 1252, which needs
    // none.
    static const std::vector<int> offered = [] {
        const int candidates[] = {
            437,   737,   775,   850,   852,   855,   857,   860,   861,   862,   863,   865,
            866,   869,   874,   932,   936,   949,   950,   1250,  1251,  1252,  1253,  1254,
            1255,  1256,  1257,  1258,  10000, 10006, 10007, 10029, 20866, 21866, 28591, 28592,
            28593, 28594, 28595, 28596, 28597, 28598, 28599, 28603, 28605, 65001};
        std::vector<int> numbers;
        for (const int number : candidates)
            if (number == 1252 || TTextRecoder::Supports(CodePageName(number)))
                numbers.push_back(number);
        return numbers;
    }();
    return offered;
}
