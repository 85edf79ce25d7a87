// Scrambled language lines against stored forms worked out from the rule alone (every character
// from "!" 0x21 to "~" 0x7E moved 29 places forward within that band, wrapping; all others
// unchanged), not by the code under test: a round trip passes even with a wrong band or amount,
// which would leave stored files unreadable to other builds.
#include "LTrans.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KnownScramble {
    const char* name;
    std::string plain;
    std::string stored;
};

void PrintTo(const KnownScramble& c, std::ostream* os) {
    *os << c.name;
}

class ScrambleKnownAnswer : public testing::TestWithParam<KnownScramble> {};

TEST_P(ScrambleKnownAnswer, ScrambleGivesTheStoredForm) {
    EXPECT_EQ(ScrambleLine(GetParam().plain), GetParam().stored);
}

TEST_P(ScrambleKnownAnswer, DescrambleGivesThePlainLine) {
    EXPECT_EQ(DescrambleLine(GetParam().stored), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScrambleKnownAnswer,
    testing::Values(KnownScramble{"Key", "~OK=Gut", "=lhZd43"},
                    KnownScramble{"BandStart", "!", ">"}, KnownScramble{"BandEnd", "~", "="},
                    KnownScramble{"Digits", "0123456789", "MNOPQRSTUV"},
                    KnownScramble{"LettersWrap", "ABCXYZ abcxyz", "^_`uvw ~!\"789"},
                    KnownScramble{"Accelerator", "~EXIT=&Beenden", "=bufqZC_$$-#$-"},
                    KnownScramble{"Umlauts",
                                  "Gr\xFC\xDF"
                                  "e aus K\xF6ln",
                                  "d1\xFC\xDF$ ~42 h\xF6+-"},
                    KnownScramble{"TabAndBlanks", "\tTab und Leerzeichen  ",
                                  "\tq~! 4-# i$$19$(\"'$-  "},
                    KnownScramble{"Empty", "", ""},
                    KnownScramble{"OutsideTheBand", "\x7F\x80 \x1F", "\x7F\x80 \x1F"}),
    [](const testing::TestParamInfo<KnownScramble>& row) { return row.param.name; });

} // namespace
