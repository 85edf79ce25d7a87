#pragma once
// Turns the texts of a table's code page into CP1252, the code page of the library's texts.
// Single-byte code pages go through a 256-byte table built once per code page; multi-byte
// ones (UTF-8, the East Asian pages) through iconv. Characters CP1252 lacks become "?".
#include <array>
#include <cstddef>
#include <memory>
#include <string>

class TTextRecoder {
public:
    // codePage as iconv names it ("CP850", "UTF-8"); empty, "CP1252" or a name iconv does not
    // know leave the bytes as they are.
    explicit TTextRecoder(const std::string& codePage = {});
    ~TTextRecoder();
    TTextRecoder(const TTextRecoder&) = delete;
    TTextRecoder& operator=(const TTextRecoder&) = delete;

    // The code page the texts are converted from; empty when it is none or unknown.
    const std::string& CodePage() const { return codePage_; }
    // Whether texts are handed on as they are.
    bool Identity() const { return mode_ == Mode::Identity; }
    // Whether texts of that code page can be converted ("CP1252" always can).
    static bool Supports(const std::string& codePage);
    // Appends n bytes of table text to out, converted to CP1252.
    void Append(std::string& out, const char* data, std::size_t n);
    void Assign(std::string& out, const char* data, std::size_t n) {
        out.clear();
        Append(out, data, n);
    }

private:
    enum class Mode { Identity, Table, MultiByte };
    void appendMultiByte(std::string& out, const char* data, std::size_t n);

    Mode mode_ = Mode::Identity;
    std::string codePage_;
    std::array<char, 256> table_{};
    struct Converter;
    std::unique_ptr<Converter> converter_;
};

// The iconv name of a Windows/DOS code page number (437 -> "CP437", 65001 -> "UTF-8"), or empty.
std::string CodePageName(int number);
