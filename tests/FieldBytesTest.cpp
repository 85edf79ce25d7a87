// The scans of text fields and the dBASE date form against plain versions written apart from
// them: random fields of every length at every alignment, with the bytes that trip up such scans
// (NUL, 0x01 after a NUL, 0x80, 0xA0, blanks inside).
#include "FieldBytes.h"
#include "ValueText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::size_t plainWithoutTrailingBlanks(const std::string& s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

std::size_t plainFirstNul(const std::string& s) {
    const std::size_t nul = s.find('\0');
    return nul == std::string::npos ? s.size() : nul;
}

// Blanks at the end dropped, then the text up to a NUL, then its own blanks at the end.
std::size_t plainDbfTextLength(const std::string& s) {
    const std::string trimmed = s.substr(0, plainWithoutTrailingBlanks(s));
    const std::string upToNul = trimmed.substr(0, plainFirstNul(trimmed));
    return plainWithoutTrailingBlanks(upToNul);
}

std::string randomField(std::mt19937& random, std::size_t length) {
    static const char kBytes[] = {'a', ' ', ' ', ' ', '\0', '\x01', '\x80', '\xA0', '\xFF', 'Z'};
    std::string s(length, ' ');
    // Mostly text then padding, as fields are; sometimes anything anywhere.
    const std::size_t text = std::uniform_int_distribution<std::size_t>(0, length)(random);
    const bool anywhere = random() % 4 == 0;
    for (std::size_t i = 0; i < length; ++i)
        if (anywhere || i < text)
            s[i] = kBytes[random() % sizeof kBytes];
    return s;
}

TEST(FieldBytes, ScansAgreeWithPlainOnesAtEveryLengthAndAlignment) {
    std::mt19937 random(20261215);
    for (std::size_t length = 0; length <= 40; ++length)
        for (std::size_t align = 0; align < 8; ++align)
            for (int round = 0; round < 200; ++round) {
                const std::string field = randomField(random, length);
                // The field somewhere inside a larger buffer, with other bytes around it.
                std::string buffer(align, '\0');
                buffer += field;
                buffer += std::string(8, 'x');
                const char* p = buffer.data() + align;
                SCOPED_TRACE(testing::PrintToString(field));
                ASSERT_EQ(WithoutTrailingBlanks(p, length), plainWithoutTrailingBlanks(field));
                ASSERT_EQ(FirstNul(p, length), plainFirstNul(field));
                ASSERT_EQ(DbfTextLength(p, length), plainDbfTextLength(field));
            }
}

std::string plainDateText(const std::string& stored) {
    for (char c : stored)
        if (c < '0' || c > '9')
            return "";
    const int year = std::stoi(stored.substr(0, 4)), month = std::stoi(stored.substr(4, 2)),
              day = std::stoi(stored.substr(6, 2));
    if (!IsValidDate(year, month, day))
        return "";
    return stored.substr(6, 2) + "." + stored.substr(4, 2) + "." + stored.substr(0, 4);
}

std::string dateText(const std::string& stored) {
    char out[10];
    return DbfDateText(stored.data(), out) ? std::string(out, sizeof out) : "";
}

TEST(FieldBytes, DbfDateRows) {
    const struct {
        const char* stored;
        const char* text;
    } rows[] = {
        {"20000229", "29.02.2000"}, // leap year by 400
        {"19000229", ""},           // not a leap year by 100
        {"20240229", "29.02.2024"},
        {"20230229", ""},
        {"00010101", "01.01.0001"},
        {"99991231", "31.12.9999"},
        {"00000101", ""},
        {"20001301", ""},
        {"20000001", ""},
        {"20000100", ""},
        {"20000431", ""},
        {"        ", ""},
        {"2000 101", ""},
        {"2000010/", ""}, // 0x2F
        {"2000010:", ""}, // 0x3A
        {"200001\xB1"
         "1",
         ""}, // 0xB1: low half a digit
        {"20000101", "01.01.2000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(dateText(row.stored), row.text);
        EXPECT_EQ(plainDateText(row.stored), row.text); // the plain version is a fair oracle
    }
}

TEST(FieldBytes, DbfDatesAgreeWithThePlainRule) {
    // Every day of the months of some years, then random bytes near the digits.
    for (const int year : {1, 4, 100, 1900, 1999, 2000, 2024, 2100, 9999})
        for (int month = 0; month <= 13; ++month)
            for (int day = 0; day <= 32; ++day) {
                char stored[9];
                std::snprintf(stored, sizeof stored, "%04d%02d%02d", year, month, day);
                ASSERT_EQ(dateText(stored), plainDateText(stored)) << stored;
            }
    std::mt19937 random(7);
    for (int round = 0; round < 100000; ++round) {
        std::string stored = "20240615";
        for (int i = 0; i < 8; ++i)
            if (random() % 6 == 0)
                stored[static_cast<std::size_t>(i)] = static_cast<char>('0' - 8 + random() % 26);
            else if (random() % 4 == 0)
                stored[static_cast<std::size_t>(i)] = static_cast<char>('0' + random() % 10);
        ASSERT_EQ(dateText(stored), plainDateText(stored)) << stored;
    }
}

} // namespace
