/*
 * Checks the string helpers, the hex formatting and the pointer stepping against literal results,
 * with umlauts given as CP1252 bytes. Only the pointer test depends on the variant, and it chooses
 * one itself for each expectation.
 */
#include "AAUT1.h"
#include "Variant.h"
#include "VariantScope.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(AAUT1, TrimmingTouchesBlanksOnly) {
    EXPECT_EQ(TrimmedCopy(""), "");
    EXPECT_EQ(TrimmedCopy("    "), "");
    // A tab is no blank, so it also shields the blanks behind it.
    EXPECT_EQ(TrimmedCopy("\t a b \t"), "\t a b \t");
    EXPECT_EQ(TrimmedCopy("  a  b  "), "a  b");
    std::string s = "  x  ";
    TrimLeadingBlanks(s);
    EXPECT_EQ(s, "x  ");
    TrimTrailingBlanks(s);
    EXPECT_EQ(s, "x");
    // Both runs are longer than 255 characters, so a length kept in one byte would show here.
    std::string longText(300, ' ');
    longText += std::string(300, 'y') + "   ";
    TrimBlanks(longText);
    EXPECT_EQ(longText, std::string(300, 'y'));
}

TEST(AAUT1, UpperCaseGermanMapsAtoZAndThreeUmlautsOnly) {
    EXPECT_EQ(UpperCaseGerman("m\xFC\xDFig"), "M\xDC\xDFIG");
    EXPECT_EQ(UpperCaseGerman("\xE4\xF6\xFC"), "\xC4\xD6\xDC");
    EXPECT_EQ(UpperCaseGerman("\xE9\xC9\xE0~key_1"), "\xE9\xC9\xE0~KEY_1");
    const std::string longText(400, 'a');
    EXPECT_EQ(UpperCaseGerman(longText), std::string(400, 'A'));
}

TEST(AAUT1, HexWordHasFourUpperCaseDigits) {
    EXPECT_EQ(HexWord(0), "0000");
    EXPECT_EQ(HexWord(10), "000A");
    EXPECT_EQ(HexWord(43981), "ABCD");
    EXPECT_EQ(HexWord(65535), "FFFF");
}

TEST(AAUT1, OffsetPointerStepsAndTheInstallerRaisesOnWrapAround) {
    char buffer[8] = {};
    EXPECT_EQ(OffsetPointer(buffer, 5), buffer + 5);
    EXPECT_EQ(OffsetPointer(buffer + 5, -5), buffer);
    // One below the highest address: adding 4 wraps around to 2. The pointer is only calculated
    // with, never read through.
    const auto top = reinterpret_cast<char*>(UINTPTR_MAX - 1);
    {
        // The inner block ends this scope object before the installer's is made.
        TVariantScope converter(TVariant::Converter);
        EXPECT_NO_THROW(OffsetPointer(top, 4));
    }
    TVariantScope installer(TVariant::Installer);
    EXPECT_THROW(OffsetPointer(top, 4), std::overflow_error);
}
