#pragma once
// Turns the texts of a table's code page into UTF-8 (the texts as the table wrote them) or into
// CP1252 (for the stored formats that demand it). Single-byte code pages go through a 256-entry
// table built once per code page; multi-byte ones (UTF-8, the East Asian pages) through iconv.
// Characters CP1252 lacks become "?" and are counted; bytes that decode to nothing become
// U+FFFD in UTF-8 (and "?" in CP1252).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The form a table's texts are handed on in.
enum class TTextForm : std::uint8_t {
    Unicode, // UTF-8
    Ansi,    // CP1252, "?" for what it lacks
};

class TTextRecoder {
public:
    // codePage as iconv names it ("CP850", "UTF-8"); empty, "CP1252" or a name iconv does not
    // know take the bytes as CP1252 (for Ansi: as they are; the five bytes CP1252 leaves
    // undefined become the control characters of the same number in UTF-8, so that they come
    // back as they were).
    explicit TTextRecoder(const std::string& codePage = {}, TTextForm form = TTextForm::Ansi);
    ~TTextRecoder();
    TTextRecoder(const TTextRecoder&) = delete;
    TTextRecoder& operator=(const TTextRecoder&) = delete;

    // The code page the texts are converted from; empty when it is none or unknown.
    const std::string& CodePage() const { return codePage_; }
    // Whether texts are handed on as they are.
    bool Identity() const { return mode_ == Mode::Identity; }
    // Whether texts of that code page can be converted ("CP1252" always can).
    static bool Supports(const std::string& codePage);
    TTextForm Form() const { return form_; }
    // Characters that became "?" (Ansi) since the recoder was made.
    std::uint64_t Replaced() const { return replaced_; }
    // Appends n bytes of table text to out, converted to the recoder's form.
    void Append(std::string& out, const char* data, std::size_t n);
    void Assign(std::string& out, const char* data, std::size_t n) {
        out.clear();
        Append(out, data, n);
    }

private:
    enum class Mode { Identity, Table, MultiByte, Utf8Table };
    void appendMultiByte(std::string& out, const char* data, std::size_t n);
    void buildUtf8Table(const std::array<std::uint32_t, 256>& codePoints);

    Mode mode_ = Mode::Identity;
    TTextForm form_ = TTextForm::Ansi;
    std::string codePage_;
    std::array<char, 256> table_{};
    // Ansi: the bytes whose "?" stands for a character CP1252 lacks.
    std::array<bool, 256> lost_{};
    bool anyLost_ = false;
    std::uint64_t replaced_ = 0;
    // Unicode: each byte's UTF-8 (at most 3 bytes) and length.
    std::array<std::array<char, 4>, 256> utf8_{};
    struct Converter;
    std::unique_ptr<Converter> converter_;
};

// The iconv name of a Windows/DOS code page number (437 -> "CP437", 65001 -> "UTF-8"), or empty.
std::string CodePageName(int number);

// Every code page, by number, that a table's texts can be read in: what --codepage, a ".cpg"
// file, a language-driver byte or the window's menu may name and this system can convert.
const std::vector<int>& OfferedCodePages();
