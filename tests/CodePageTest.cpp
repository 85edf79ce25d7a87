#include "CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, AnsiToOemGivesCodePage850Bytes) {
    // ä ö ü Ä Ö Ü ß é
    EXPECT_EQ(AnsiToOem("\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE9"), "\x84\x94\x81\x8E\x99\x9A\xE1\x82");
    EXPECT_EQ(AnsiToOem("plain \"text\", 1"), "plain \"text\", 1");
    EXPECT_EQ(AnsiToOem("\x93q\x94"), "\"q\"");
    EXPECT_EQ(OemToAnsi(AnsiToOem("\xE4\xF6\xFC\xDF")), "\xE4\xF6\xFC\xDF");
}

TEST(CodePage, Utf8RoundTripOfEveryAssignedByte) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)
            all.push_back(static_cast<char>(c));
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
    EXPECT_EQ(AnsiToUtf8("\x80\xFC"), "\xE2\x82\xAC\xC3\xBC");
    EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "?");
}
