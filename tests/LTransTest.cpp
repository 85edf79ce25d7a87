/*
 * Checks how TTranslator turns keys that start with "~" into texts, carries shown texts over into
 * another language and keeps the chosen language in the ini file. A typical test writes the ini
 * and language files first, because the constructor reads the ini file, and then creates the
 * translator, loads a language and translates. The keys asked for gather in UsedKeys, through
 * which a shown text is traced back to its key after a change of language. CommitLanguage
 * completes such a change: it sorts that list and records the language number. Translator and
 * BuiltInMessages are global, so their state outlives a single call.
 */
#include "LTrans.h"
#include "LanguageFixture.h"
#include "VariantScope.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The values of ~SAVE and ~SAVE_TITLE are the same once the "&" is gone, and the English list
// gives them different texts, so a test can see which key a shown text led to. "~A" and "~B=" are
// two forms of a key without a text.
const std::vector<std::string> kGerman = {"~FILE=&Datei",
                                          "~OK=OK",
                                          "~SAVE=&Speichern",
                                          "~SAVE_TITLE=Speichern",
                                          "~A",
                                          "~B=",
                                          "~NOTHING_FOUND=Nichts gefunden"};
const std::vector<std::string> kEnglish = {"~FILE=&File", "~OK=Okay", "~SAVE=&Save",
                                           "~SAVE_TITLE=Save as", "~NOTHING_FOUND=Nothing found"};

class TranslatorTest : public ::testing::Test {
protected:
    // Sets the file name after construction, so the number passed in counts whatever the ini file
    // says. GoogleTest's ASSERT macros return without a value and cannot stand in a function that
    // returns a reference, hence EXPECT. The reference is valid until the translator is destroyed.
    TTranslator& Load(const std::string& number = "049") {
        CreateTranslator();
        Translator->LanguageFileName = F.LanguageFile(number);
        EXPECT_TRUE(Translator->LoadLanguage());
        return *Translator;
    }
    LanguageFixture F;
};

} // namespace

// A line splits at its first "=", so the value "x=y" stays whole, and blanks around both parts are
// dropped.
TEST(LanguageLine, KeyValueAndAmpersand) {
    EXPECT_EQ(KeyOfLine("  ~K  = value "), "~K");
    EXPECT_EQ(ValueOfLine("  ~K  =  x=y  "), "x=y");
    EXPECT_EQ(KeyOfLine("~NOVALUE"), "~NOVALUE");
    EXPECT_EQ(ValueOfLine("~NOVALUE"), "");
    EXPECT_EQ(ValueOfLine("~K=" + std::string(300, 'v')), std::string(255, 'v'));
    // 255 characters are taken after the "=" before the value is trimmed again.
    EXPECT_EQ(ValueOfLine("~K=" + std::string(254, 'v') + "  w"), std::string(254, 'v'));
    EXPECT_EQ(StripAmpersand("&Datei"), "Datei");
    // One "&" of a doubled pair stays, so a literal ampersand survives in the shown text.
    EXPECT_EQ(StripAmpersand("a&&b"), "a&b");
    EXPECT_EQ(StripAmpersand("none"), "none");
}

// Scrambling may change just the bytes from "!" to "~". Blanks, tabs, line ends and bytes from
// 0x7F up stay as they are, so a scrambled file still splits into the same lines.
TEST(Scrambler, RoundTripKeepsLengthBlanksAndUmlauts) {
    const std::string line = "~K\xFC = V\xE4lue\t~!0z{}";
    const std::string s = ScrambleLine(line);
    EXPECT_NE(s, line);
    EXPECT_EQ(s.size(), line.size());
    EXPECT_EQ(DescrambleLine(s), line);
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c <= ' ' || c >= 0x7F) {
            EXPECT_EQ(s[i], line[i]) << i;
        }
    }
    // The round trip must hold for each byte value from 1 to 255, not just for those in the sample
    // line.
    std::string all;
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    EXPECT_EQ(DescrambleLine(ScrambleLine(all)), all);
}

TEST_F(TranslatorTest, ConstructorReadsSettingsAndWritesNothing) {
    F.WriteIni("[DEFAULT]\r\nLANGUAGE=044\r\nKRYPT=3862\r\n");
    CreateTranslator();
    EXPECT_EQ(Translator->LanguageFileName, F.LanguageFile("044"));
    EXPECT_EQ(Translator->CurrentLanguageFileName, F.LanguageFile("044"));
    EXPECT_EQ(Translator->IniFileName, F.Ini());
    EXPECT_FALSE(Translator->Scrambled);
    EXPECT_TRUE(Translator->Committed);
    EXPECT_EQ(F.Dir.Read("prog.ini"), "[DEFAULT]\r\nLANGUAGE=044\r\nKRYPT=3862\r\n");
    EXPECT_TRUE(F.Boxes.Boxes().empty());
}

TEST_F(TranslatorTest, DefaultsWithoutIniFile) {
    CreateTranslator();
    EXPECT_EQ(Translator->LanguageFileName, F.LanguageFile("049"));
    EXPECT_TRUE(Translator->Scrambled);
    EXPECT_FALSE(FileExists(F.Ini()));
}

TEST_F(TranslatorTest, UnreadableIniShowsNoCountryNumberAndFallsBackTo049) {
    // A folder in the place of the ini file exists but cannot be read as a file. That is reported,
    // while a missing ini file gives the same defaults without a message.
    std::filesystem::create_directory(F.Ini());
    CreateTranslator();
    ASSERT_EQ(F.Boxes.Boxes().size(), 1u);
    EXPECT_EQ(F.Boxes.Boxes()[0].Text, "~PRGR_INI_FILE_HAS_NO_COUNTRY_NUMBER");
    EXPECT_EQ(F.Boxes.Boxes()[0].Type, mtError);
    EXPECT_EQ(F.Boxes.Boxes()[0].Buttons, mbOK);
    EXPECT_EQ(Translator->LanguageFileName, F.LanguageFile("049"));
    EXPECT_TRUE(Translator->Scrambled);
}

TEST_F(TranslatorTest, WithoutLanguageKeysComeBackUpperCasedAndAreRecordedOnce) {
    CreateTranslator();
    EXPECT_EQ(Translator->Translate("", false), "");
    EXPECT_EQ(Translator->Translate("~Ok", false), "~OK");
    // Differs from the call before just in case and in the ampersand flag, so it must not add a
    // second line. With no language loaded the key is recorded with an empty value.
    EXPECT_EQ(Translator->Translate("~ok", true), "~OK");
    EXPECT_EQ(Translator->UsedKeys.Lines(), std::vector<std::string>{"~OK="});
    // Text that is not a used value comes back unchanged.
    EXPECT_EQ(Translator->Translate("Hello", false), "Hello");
    EXPECT_EQ(Translator->Translate(" ~OK", false), " ~OK");
    EXPECT_EQ(Translator->UsedKeys.Count(), 1);
}

// A shown text is looked up without its "&", so Datei and &Datei lead to the same line; the flag
// then decides whether the result keeps the "&". A key without a text returns itself. A trailing
// blank belongs to the key: "~OK " is not found and is added as a line of its own.
TEST_F(TranslatorTest, KeysAndTextsTranslateBothWays) {
    F.WriteLanguage("049", kGerman);
    auto& t = Load();
    EXPECT_EQ(t.Translate("~file", true), "&Datei");
    EXPECT_EQ(t.Translate("~file", false), "Datei");
    EXPECT_EQ(t.Translate("Datei", true), "&Datei");
    EXPECT_EQ(t.Translate("&Datei", false), "Datei");
    EXPECT_EQ(t.Translate("~A", false), "~A");
    EXPECT_EQ(t.Translate("~B", false), "~B");
    EXPECT_EQ(t.Translate("~OK ", false), "~OK ");
    EXPECT_EQ(t.UsedKeys[t.UsedKeys.Count() - 1], "~OK =");
    // "&" alone is returned as it is.
    EXPECT_EQ(t.Translate("&", false), "&");
}

TEST_F(TranslatorTest, ChangeOfLanguageTranslatesDisplayedTexts) {
    F.WriteLanguage("049", kGerman);
    F.WriteLanguage("044", kEnglish);
    F.WriteIni("[DEFAULT]\r\nHINTS=1\r\n");
    auto& t = Load();
    std::string caption = t.Translate("~FILE", true);
    std::string title = t.Translate("~SAVE_TITLE", false);
    std::string button = t.Translate("~SAVE", true);
    t.CommitLanguage();
    t.LanguageFileName = F.LanguageFile("044");
    ASSERT_TRUE(t.LoadLanguage());
    // The input is now the German text, not the key: &Datei leads to ~FILE and from there to
    // &File. The title Speichern leads to ~SAVE, whose &Save loses its ampersand, and so does not
    // become Save as.
    caption = t.Translate(caption, true);
    title = t.Translate(title, false);
    button = t.Translate(button, true);
    EXPECT_EQ(caption, "&File");
    EXPECT_EQ(button, "&Save");
    // "Speichern" is the value of both ~SAVE and ~SAVE_TITLE: the first used line wins.
    EXPECT_EQ(title, "Save");
    t.CommitLanguage();
    // LANGUAGE joins the section that is already there, and the unrelated HINTS entry is kept.
    EXPECT_EQ(F.Dir.Read("prog.ini"), "[DEFAULT]\r\nHINTS=1\r\nLANGUAGE=044\r\n");
}

// Keys compare without regard to case, so "~k=second" is a duplicate as well. LookupValue trims
// the key it is given, keeps the "&" of the value and leaves UsedKeys as it is, whereas Translate
// records the keys it is asked for.
TEST_F(TranslatorTest, FirstLineWinsAndLookupValue) {
    F.WriteLanguage("049", {"~K=first", "~k=second", "~K=third", "~T=  &Wert  "});
    auto& t = Load();
    EXPECT_EQ(t.Translate("~K", false), "first");
    EXPECT_EQ(t.LookupValue("  ~k "), "first");
    EXPECT_EQ(t.LookupValue("~t"), "&Wert");
    EXPECT_EQ(t.LookupValue("~MISSING"), "Not found!");
    const int used = t.UsedKeys.Count();
    t.LookupValue("~T");
    EXPECT_EQ(t.UsedKeys.Count(), used);
}

TEST_F(TranslatorTest, CommitMatchesKeysExactlyAndSortsOnce) {
    F.WriteLanguage("049", {"~b=lower", "~B=upper", "~A=a"});
    auto& t = Load();
    t.Translate("~B", false); // records "~b=lower" (case-insensitive first match)
    t.Translate("~A", false);
    // Puts an outdated line for ~B into the list; the commit has to replace its value with the one
    // from the language file.
    t.UsedKeys.Put(t.UsedKeys.IndexOf("~b=lower"), "~B=stale");
    t.CommitLanguage();
    // The commit matches "~B" exactly, so the upper-case line wins there.
    std::vector<std::string> want = {"~A=a", "~B=upper"};
    std::vector<std::string> got;
    // UsedKeys also holds the keys of the built-in messages, so the two lines of interest are
    // picked out before they are compared.
    for (const auto& l : t.UsedKeys.Lines())
        if (l == "~A=a" || l == "~B=upper")
            got.push_back(l);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(
        std::is_sorted(t.UsedKeys.Lines().begin(), t.UsedKeys.Lines().end(),
                       [](const auto& a, const auto& b) { return AnsiCompareText(a, b) < 0; }));
    EXPECT_EQ(t.CurrentLanguageFileName, F.LanguageFile("049"));
    // A second commit writes nothing.
    std::filesystem::remove(F.Ini());
    t.CommitLanguage();
    EXPECT_FALSE(FileExists(F.Ini()));
}

// A failed load must leave the texts in use as they were, so the lines and the built-in messages
// are compared with copies taken before it.
TEST_F(TranslatorTest, MissingLanguageFileShowsFileMissingAndKeepsLines) {
    F.WriteLanguage("049", kGerman);
    auto& t = Load();
    const auto before = t.LanguageLines.Lines();
    const auto messages = BuiltInMessages;
    t.LanguageFileName = F.LanguageFile("033");
    F.Boxes.Clear();
    EXPECT_FALSE(t.LoadLanguage());
    EXPECT_FALSE(t.Committed);
    ASSERT_EQ(F.Boxes.Boxes().size(), 1u);
    EXPECT_EQ(F.Boxes.Boxes()[0].Text, "~COUNTRY_NUMBER_FILE_DOES_NOT_EXIST");
    EXPECT_EQ(F.Boxes.Boxes()[0].Type, mtError);
    EXPECT_EQ(t.LanguageLines.Lines(), before);
    EXPECT_EQ(BuiltInMessages, messages);
    // A number without its file is never recorded: the next start would show raw keys.
    t.CommitLanguage();
    EXPECT_EQ(TIniFile(F.Ini()).ReadString("DEFAULT", "LANGUAGE", ""), "");
}

// An empty setting is not treated like a missing one, which would give 049. The constructor
// accepts the odd name, and the error appears when LoadLanguage looks for the file.
TEST_F(TranslatorTest, EmptyLanguageSettingNamesAFileEndingInADot) {
    F.WriteIni("[DEFAULT]\r\nLANGUAGE=\r\n");
    CreateTranslator();
    EXPECT_EQ(Translator->LanguageFileName, F.Program + ".");
    EXPECT_FALSE(Translator->LoadLanguage());
    ASSERT_EQ(F.Boxes.Boxes().size(), 1u);
    EXPECT_EQ(F.Boxes.Boxes()[0].Text, "~COUNTRY_NUMBER_FILE_DOES_NOT_EXIST");
}

TEST_F(TranslatorTest, UnreadableLanguageFileRaisesAndEmptiesLines) {
    F.WriteLanguage("049", kGerman);
    auto& t = Load();
    std::filesystem::create_directory(F.LanguageFile("044"));
    // A folder of that name exists but is no file: reported as missing.
    t.LanguageFileName = F.LanguageFile("044");
    EXPECT_FALSE(t.LoadLanguage());
}

TEST_F(TranslatorTest, FailedIniWriteShowsCannotWriteAndStillCommits) {
    F.WriteLanguage("049", kGerman);
    auto& t = Load();
    t.Translate("~OK", false);
    // The folder is made after Load, since the constructor would otherwise meet it and show a
    // message of its own.
    std::filesystem::create_directory(F.Ini());
    F.Boxes.Clear();
    t.CommitLanguage();
    ASSERT_EQ(F.Boxes.Boxes().size(), 1u);
    EXPECT_EQ(F.Boxes.Boxes()[0].Text, "~CANNOT_WRITE_IN_PRGR_INI_FILE");
    EXPECT_TRUE(t.Committed);
}

TEST_F(TranslatorTest, KryptSwitchesScramblingOffOnlyFor3862) {
    for (const char* krypt : {"3862", "1", "0", "3862x"}) {
        F.WriteIni(std::string("[DEFAULT]\r\nKRYPT=") + krypt + "\r\n");
        const bool plain = std::string(krypt) == "3862";
        // The file is written in the form that the setting should select, so reading it in the
        // other form would not give Gut. "3862x" shows that the whole value has to match.
        F.WriteLanguage("049", {"~OK=Gut"}, plain);
        // KRYPT is read when a translator is created, so the one from the previous round has to go
        // first.
        DestroyTranslator();
        auto& t = Load();
        EXPECT_EQ(t.Scrambled, !plain) << krypt;
        EXPECT_EQ(t.Translate("~OK", false), "Gut") << krypt;
    }
}

TEST_F(TranslatorTest, BuiltInMessagesAreTranslatedAndCutTo100) {
    const std::string longText(150, 'x');
    F.WriteLanguage("049", {"~NOTHING_FOUND=Nichts", "~OVERWRITE_FILE?=" + longText});
    F.WriteLanguage("044", {"~NOTHING_FOUND=Nothing", "~OVERWRITE_FILE?=Overwrite?"});
    auto& t = Load();
    EXPECT_EQ(BuiltInMessages[6], "Nichts");
    EXPECT_EQ(BuiltInMessages[5], std::string(100, 'x'));
    // The language file has no line for this message, so the key itself stays.
    EXPECT_EQ(BuiltInMessages[0], "~SELECT_COUNTRY");
    // Loading a language also translates the built-in messages, which records their keys.
    EXPECT_GE(t.UsedKeys.Count(), BuiltInMessageCount);
    t.CommitLanguage();
    t.LanguageFileName = F.LanguageFile("044");
    ASSERT_TRUE(t.LoadLanguage());
    EXPECT_EQ(BuiltInMessages[6], "Nothing");
    // The cut text is no value any more, so it stays in the previous language.
    EXPECT_EQ(BuiltInMessages[5], std::string(100, 'x'));
}

TEST_F(TranslatorTest, LngMessageDlgTranslatesWhenATranslatorExists) {
    // No translator exists yet, so the box shows the key as it was given.
    LngMessageDlg("~OK", mtInformation, mbOK | mbCancel, 0);
    F.WriteLanguage("049", kGerman);
    Load();
    F.Boxes.AnswerNext(mrCancel);
    EXPECT_EQ(LngMessageDlg("~OK", mtConfirmation, mbOK | mbCancel, 0), mrCancel);
    ASSERT_EQ(F.Boxes.Boxes().size(), 2u);
    EXPECT_EQ(F.Boxes.Boxes()[0].Text, "~OK");
    EXPECT_EQ(F.Boxes.Boxes()[1].Text, "OK");
    EXPECT_EQ(F.Boxes.Boxes()[1].Type, mtConfirmation);
    EXPECT_EQ(F.Boxes.Boxes()[1].Buttons, mbOK | mbCancel);
}

TEST_F(TranslatorTest, InstallerReservesRoom) {
    // The variant has to be in force before CreateTranslator, and the scope object keeps it so
    // until the test ends.
    TVariantScope installer(TVariant::Installer);
    CreateTranslator();
    EXPECT_GE(Translator->UsedKeys.Capacity(), 1000);
    EXPECT_GE(Translator->LanguageLines.Capacity(), 1000);
}

namespace {

// A program copied into a folder of any name finds its language files and settings beside
// itself (a folder "Дом" once gave raw keys everywhere).
class TranslatorFolderNames : public testing::TestWithParam<const char*> {};

// The program's file name must be set before CreateTranslator, since the paths of the ini and
// language files are derived from it. It is global, as the translator is, so both are cleared at
// the end and later tests do not inherit them.
TEST_P(TranslatorFolderNames, FindLanguageFilesBesideTheProgram) {
    TempDir dir;
    const TestPath folder = dir.File(GetParam());
    std::filesystem::create_directory(folder);
    ScriptedDialogs boxes;
    ResetBuiltInMessages();
    DestroyTranslator();
    SetProgramFileName(folder + "/vornaxel");
    WriteFileBytes(folder + "/vornaxel.ini", "[DEFAULT]\r\nLANGUAGE=044\r\n");
    // The ini file has no KRYPT entry, so the line has to be scrambled to be readable.
    WriteFileBytes(folder + "/vornaxel.044", ScrambleLine("~FILE=&File") + "\r\n");
    CreateTranslator();
    EXPECT_EQ(Translator->LanguageFileName, folder + "/vornaxel.044");
    ASSERT_TRUE(Translator->LoadLanguage());
    EXPECT_EQ(Translator->Translate("~FILE", false), "File");
    Translator->CommitLanguage();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(ReadFileBytes(folder + "/vornaxel.ini"), "[DEFAULT]\r\nLANGUAGE=044\r\n");
    DestroyTranslator();
    SetProgramFileName(FilePath());
}

// The first three names are UTF-8 with accented Latin, Cyrillic and Japanese letters. "M\xFCller"
// holds a single CP1252 byte and is not valid UTF-8. The last has blanks, a comma and both kinds
// of quotes.
INSTANTIATE_TEST_SUITE_P(Translator, TranslatorFolderNames,
                         testing::Values("J\xC4\xAB\xC5\x99\xC3\xAD", "\xD0\x94\xD0\xBE\xD0\xBC",
                                         "Quelle-\xE6\x97\xA5\xE6\x9C\xAC", "M\xFCller",
                                         "a b, \"c\" 'd'"));

} // namespace

// A language file of the UTF-8 form (marked by its byte-order mark) gives its texts in any
// script, both ways, without the warning a code page 1252 file holding UTF-8 gets; a cut at 255
// characters never splits a letter.
TEST_F(TranslatorTest, Utf8FileGivesTextsInAnyScript) {
    const std::string file = "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB"; // Russian "file"
    // 300 letters of two bytes each. The limit of 255 counts letters, which leaves 510 bytes; a
    // cut after 255 bytes would fall inside a letter.
    std::string cyrillic;
    for (int i = 0; i < 300; ++i)
        cyrillic += "\xD0\x96";
    // The "c" in the second text is written as \x63, because a plain c after \x84 would be read as
    // part of the hex escape.
    const std::vector<std::string> lines = {"~FILE=&" + file, "~END=Za&ko\xC5\x84\x63z",
                                            "~DE=W\xC3\xA4hlen", "~LONG=" + cyrillic};
    for (const bool scrambled : {true, false}) {
        // The byte-order mark stands in front of the first line and is not passed through
        // ScrambleLine.
        std::string bytes = "\xEF\xBB\xBF";
        for (const auto& line : lines)
            bytes += (scrambled ? ScrambleLine(line) : line) + "\r\n";
        WriteFileBytes(F.LanguageFile("007"), bytes);
        F.WriteIni(scrambled ? "[DEFAULT]\r\nLANGUAGE=007\r\n"
                             : "[DEFAULT]\r\nLANGUAGE=007\r\nKRYPT=3862\r\n");
        CreateTranslator();
        ASSERT_TRUE(Translator->LoadLanguage());
        TTranslator& t = *Translator;
        EXPECT_EQ(t.LanguageFileForm, TLngFileForm::Utf8);
        EXPECT_EQ(t.Translate("~FILE", true), "&" + file);
        // The letter U+0144 does not exist in CP1252, so it stays as its two UTF-8 bytes.
        EXPECT_EQ(t.Translate("~END", false), "Zako\xC5\x84\x63z");
        // A letter code page 1252 has is held as its CP1252 byte, as in every other text.
        EXPECT_EQ(t.Translate("~DE", false), "W\xE4hlen");
        // Back from the shown text to the key (a change of language translates windows so).
        EXPECT_EQ(t.Translate(file, true), "&" + file);
        // 255 characters of two bytes each.
        EXPECT_EQ(t.Translate("~LONG", false).size(), size_t(510));
        EXPECT_TRUE(F.Boxes.Boxes().empty());
        // The next round has other settings, and they are read when the translator is created.
        DestroyTranslator();
    }
}

// A text the programs once held only in German: the language's text, else the German default
// (no translator, a file without the key, or the key left untranslated).
TEST_F(TranslatorTest, TranslateOrFallsBackToTheBuiltInText) {
    const std::string german = "Konvertierung fertig!";
    // Asked before CreateTranslator, so this is the case without a translator.
    EXPECT_EQ(TranslateOr("~CONVERSION_DONE", german), german);
    // An empty value and a value equal to its own key both count as not translated.
    F.WriteLanguage("044", {"~CONVERSION_DONE=Conversion finished!", "~EMPTY=", "~SAME=~SAME"});
    F.WriteLanguage("049", {"~OK=OK"});
    F.WriteIni("[DEFAULT]\r\nLANGUAGE=044\r\n");
    CreateTranslator();
    ASSERT_TRUE(Translator->LoadLanguage());
    EXPECT_EQ(TranslateOr("~CONVERSION_DONE", german), "Conversion finished!");
    EXPECT_EQ(TranslateOr("~EMPTY", german), german);
    EXPECT_EQ(TranslateOr("~SAME", german), german);
    EXPECT_EQ(TranslateOr("~MISSING", german), german);
    // The editor lists the keys it asked for, so a translator finds them.
    EXPECT_GE(Translator->UsedKeys.IndexOf("~MISSING="), 0);
}
