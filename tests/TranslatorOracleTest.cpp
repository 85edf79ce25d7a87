// The indexed translator against the plain scans, on random language files.
#include "LTrans.h"
#include "LanguageFixture.h"
#include "LinearTranslator.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// One generator feeds every draw, so a seed fixes the whole run. An added, removed or reordered
// draw changes all data after it for that seed.
struct RandomLanguage {
    std::mt19937 rng;
    explicit RandomLanguage(unsigned seed) : rng(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // Few distinct keys and values, so duplicates, case variants and shared values are common.
    std::string Key() {
        // Upper and lower case pairs, some differing in a single-byte accented letter such as E4
        // and C4, test the case folding of keys.
        static const char* stems[] = {"~ok",        "~OK",        "~File", "~FILE",
                                      "~s\xE4ve",   "~S\xC4VE",   "~a",    "~B",
                                      "~\xE9t\xE9", "~\xC9T\xC9", "~x y"};
        // The bound must match the number of stems, and likewise the 11 in Value; a larger one
        // would read past the array.
        std::string k = stems[Pick(11)];
        if (Pick(4) == 0)
            k += std::to_string(Pick(5));
        return k;
    }
    std::string Value() {
        // "&" has nothing left once stripped, "x=y" contains the separator itself, and three
        // spellings of Datei differ just by the ampersand.
        static const char* values[] = {"",    "Datei", "&Datei",    "Da&tei",     "OK",     "&OK",
                                       "x=y", "&",     "Speichern", "&Speichern", "  pad  "};
        return values[Pick(11)];
    }
    std::vector<std::string> File(int lines) {
        std::vector<std::string> out;
        for (int i = 0; i < lines; ++i) {
            // Of ten lines, one on average is a key without an equals sign, one is empty and eight
            // are padded key and value pairs.
            switch (Pick(10)) {
            case 0:
                out.push_back(Key());
                break;
            case 1:
                out.push_back("");
                break;
            default:
                out.push_back(" " + Key() + " = " + Value());
                break;
            }
        }
        return out;
    }
};

} // namespace

TEST(TranslatorOracle, IndexedLookupsGiveTheResultsOfTheScans) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        LanguageFixture f;
        RandomLanguage r(seed);
        const auto german = r.File(30);
        const auto english = r.File(30);
        f.WriteLanguage("049", german);
        f.WriteLanguage("044", english);
        CreateTranslator();
        // Taken before LoadLanguage, which translates these messages in place; the reference has
        // to start from the same texts.
        const auto initialMessages = BuiltInMessages;
        TTranslator& t = *Translator;
        LinearTranslator ref;
        t.LanguageFileName = f.LanguageFile("049");
        ASSERT_TRUE(t.LoadLanguage());
        // The real load also translates the built-in messages; the reference does the same.
        auto refMessages = initialMessages;
        auto loadReference = [&](const std::vector<std::string>& fileLines) {
            TStringList lines;
            for (const auto& l : fileLines)
                lines.Add(l);
            ref.Load(lines);
            // Each load starts from the previous load's results, so after a switch the messages
            // are found through their displayed text. The cut keeps 100 bytes.
            for (auto& m : refMessages)
                m = ref.Translate(m, false).substr(0, 100);
        };
        loadReference(german);
        std::vector<std::pair<std::string, bool>> shown;
        for (int i = 0; i < 40; ++i) {
            const std::string text = r.Pick(3) == 0 ? r.Value() : r.Key();
            const bool keep = r.Pick(2) == 0;
            const std::string got = t.Translate(text, keep);
            // Translate also records used keys, so both sides must get the same calls in the same
            // order or their later answers drift apart.
            ASSERT_EQ(got, ref.Translate(text, keep)) << "seed " << seed << " text " << text;
            shown.emplace_back(got, keep);
            ASSERT_EQ(t.LookupValue(text), ref.LookupValue(text)) << "seed " << seed;
        }
        ASSERT_EQ(t.UsedKeys.Lines(), ref.UsedKeys.Lines()) << "seed " << seed;
        // Switch languages: commit, load, translate every displayed text again.
        for (const char* number : {"044", "049"}) {
            // Commit has to come before the load: it refreshes the used lines from the language
            // still loaded, and the displayed texts are then traced back to keys through those
            // lines.
            t.CommitLanguage();
            ref.Commit();
            ASSERT_EQ(t.UsedKeys.Lines(), ref.UsedKeys.Lines()) << "seed " << seed;
            t.LanguageFileName = f.LanguageFile(number);
            ASSERT_TRUE(t.LoadLanguage());
            loadReference(std::string(number) == "044" ? english : german);
            ASSERT_EQ(BuiltInMessages, refMessages) << "seed " << seed;
            for (auto& [text, keep] : shown) {
                const std::string got = t.Translate(text, keep);
                ASSERT_EQ(got, ref.Translate(text, keep)) << "seed " << seed << " text " << text;
                // The binding is a reference, so the second switch starts from the texts the first
                // one produced.
                text = got;
            }
        }
    }
}
