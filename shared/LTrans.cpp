/*
 * Turns "~KEY" names, and texts already translated once, into texts of the loaded language. The
 * constructor picks the language file from the INI settings, LoadLanguage fills LanguageLines from
 * it, and Translate looks keys up there while recording them in UsedKeys. Between LoadLanguage and
 * CommitLanguage, UsedKeys still holds the values of the earlier language, which is how a text on
 * screen leads back to its key; CommitLanguage then replaces those values and stores the choice.
 * Hash indexes over both lists are rebuilt when a list's version number has moved on.
 */
#include "LTrans.h"

#include "AppPaths.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "LngCheck.h"
#include "LngFileForm.h"
#include "SysUtils.h"
#include "Utf8.h"
#include "Variant.h"

#include <set>

namespace {

// The order must match TBuiltInMessage, whose values index BuiltInMessages.
constexpr std::array<const char*, BuiltInMessageCount> kBuiltInKeys = {
    "~SELECT_COUNTRY",
    "~MISSING_BACKTRANSLATION_ERROR",
    "~PRGR_INI_FILE_HAS_NO_COUNTRY_NUMBER",
    "~COUNTRY_NUMBER_FILE_DOES_NOT_EXIST",
    "~CANNOT_WRITE_IN_PRGR_INI_FILE",
    "~OVERWRITE_FILE?",
    "~NOTHING_FOUND",
    "~SEARCHING_FOR_A_STRING",
    "~GIVE_IN_A_SERACH_STRING",
};

constexpr size_t kMaxValue = 255;
constexpr size_t kMaxBuiltInMessage = 100;

// The static inside the function is made on first use, so it does not depend on the initialization
// order of other files' globals. It owns the object; Translator only points to it.
std::unique_ptr<TTranslator>& translatorOwner() {
    static std::unique_ptr<TTranslator> owner;
    return owner;
}

} // namespace

// Starts as the bare keys, so that the first LoadLanguage can look them up and a box shown earlier
// still has some text.
std::array<std::string, BuiltInMessageCount> BuiltInMessages = {
    kBuiltInKeys[0], kBuiltInKeys[1], kBuiltInKeys[2], kBuiltInKeys[3], kBuiltInKeys[4],
    kBuiltInKeys[5], kBuiltInKeys[6], kBuiltInKeys[7], kBuiltInKeys[8]};

void ResetBuiltInMessages() {
    for (int i = 0; i < BuiltInMessageCount; ++i)
        BuiltInMessages[static_cast<size_t>(i)] = kBuiltInKeys[static_cast<size_t>(i)];
}

std::string IniSection = "DEFAULT";

TTranslator* Translator = nullptr;

TTranslator* CreateTranslator() {
    translatorOwner() = std::make_unique<TTranslator>();
    Translator = translatorOwner().get();
    return Translator;
}

// The pointer is cleared first, so nothing run by the destructor can reach the dying object
// through it.
void DestroyTranslator() {
    Translator = nullptr;
    translatorOwner().reset();
}

// Splits at the first '=', so later ones belong to the value: " ~A = x=1 " gives "x=1". A line
// without '=' gives an empty string, the same as "~A=".
std::string ValueOfLine(const std::string& line) {
    const std::string trimmed = TrimmedCopy(line);
    const auto eq = trimmed.find('=');
    if (eq == std::string::npos)
        return {};
    return TrimmedCopy(
        std::string(TextPrefix(std::string_view(trimmed).substr(eq + 1), kMaxValue)));
}

// Removes the first ampersand only: "Sa&ve && exit" becomes "Save && exit". The length limit
// applies to the part behind it; a text without one comes back whole.
std::string StripAmpersand(const std::string& text) {
    const auto amp = text.find('&');
    if (amp == std::string::npos)
        return text;
    return text.substr(0, amp) +
           std::string(TextPrefix(std::string_view(text).substr(amp + 1), kMaxValue));
}

// With used keys ~B, ~A and file lines "~A=1", "~B=2", "~A=3" the result is "~B=2", "~A=1",
// "~A=3". A used line is kept as it stands if the file lacks its key or that file line is already
// out.
TStringList UsedKeysThenOtherLines(const TStringList& used, const TStringList& fileLines) {
    // The first line of a key is the one the translator reads, so it is the one shown.
    std::unordered_map<std::string, int> firstLine;
    for (int i = 0; i < fileLines.Count(); ++i)
        if (fileLines[i].find('=') != std::string::npos)
            firstLine.emplace(UpperCaseGerman(KeyOfLine(fileLines[i])), i);
    std::vector<bool> shown(static_cast<size_t>(fileLines.Count()), false);
    TStringList out;
    for (const auto& line : used.Lines()) {
        const auto it = firstLine.find(UpperCaseGerman(KeyOfLine(line)));
        if (it == firstLine.end() || shown[static_cast<size_t>(it->second)]) {
            out.Add(line);
            continue;
        }
        shown[static_cast<size_t>(it->second)] = true;
        out.Add(fileLines[it->second]);
    }
    for (int i = 0; i < fileLines.Count(); ++i)
        if (!shown[static_cast<size_t>(i)])
            out.Add(fileLines[i]);
    return out;
}

// Translate answers a missing key with its upper-case form, and LoadLanguage turns "~Ok=" into
// "~Ok=~Ok", which comes back as the key itself. Both comparisons are therefore needed to notice
// that there is no real text. The call also records the key as used.
std::string TranslateOr(const std::string& key, const std::string& fallback) {
    if (!Translator)
        return fallback;
    const std::string text = Translator->Translate(key, false);
    return text == UpperCaseGerman(key) || text == key ? fallback : text;
}

int LngMessageDlg(const std::string& Text, TMsgDlgType Kind, TMsgDlgButtons Buttons,
                  int HelpContext) {
    const std::string shown = Translator ? Translator->Translate(Text, false) : Text;
    return MessageDlg(shown, Kind, Buttons, HelpContext);
}

TTranslator::TTranslator() {
    // The :: is needed because the member of the same name hides the global function.
    ProgramFileName = ::ProgramFileName();
    IniFileName = SettingsFile();
    // Language files are named after the program, in the folder of the shipped ones.
    const FilePath languageBase = ShippedDataFolder() + ExtractFileName(ProgramFileName);
    IniFile = std::make_unique<TIniFile>(IniFileName, true);
    Committed = true;
    Scrambled = true;
    IniSection = "DEFAULT";
    try {
        if (IniFile->ReadString(IniSection, "KRYPT", "1") == "3862")
            Scrambled = false;
        const std::string number = IniFile->ReadString(IniSection, "LANGUAGE", "049");
        LanguageFileName = ChangeFileExt(languageBase, "." + number);
    } catch (const Exception&) {
        // Translator does not point to this object yet, so the message goes through the previous
        // translator, or is shown untranslated if there is none.
        LngMessageDlg(BuiltInMessages[bmIniHasNoCountryNumber], mtError, mbOK, 0);
        LanguageFileName = ChangeFileExt(languageBase, ".049");
    }
    CurrentLanguageFileName = LanguageFileName;
    if (Variant().TranslatorReservesLines) {
        UsedKeys.Reserve(1000);
        LanguageLines.Reserve(1000);
    }
}

// The version starts at UINT64_MAX so that the first call builds the indexes. emplace ignores a
// key that is already there, which makes the first line of a key win.
void TTranslator::syncLanguageIndex() {
    if (languageVersion_ == LanguageLines.Version())
        return;
    languageByUpperKey_.clear();
    languageByExactKey_.clear();
    languageByUpperKey_.reserve(static_cast<size_t>(LanguageLines.Count()));
    languageByExactKey_.reserve(static_cast<size_t>(LanguageLines.Count()));
    for (int i = 0; i < LanguageLines.Count(); ++i) {
        std::string key = KeyOfLine(LanguageLines[i]);
        languageByUpperKey_.emplace(UpperCaseGerman(key), i);
        languageByExactKey_.emplace(std::move(key), i);
    }
    languageVersion_ = LanguageLines.Version();
}

// If two keys share one text, the one used first keeps it, and Translate leads that text back to
// this key.
void TTranslator::indexUsedLine(int index) {
    const std::string& line = UsedKeys[index];
    usedUpperKeys_.insert(UpperCaseGerman(KeyOfLine(line)));
    usedByStrippedValue_.emplace(StripAmpersand(ValueOfLine(line)), index);
}

void TTranslator::syncUsedIndex() {
    if (usedVersion_ == UsedKeys.Version())
        return;
    usedUpperKeys_.clear();
    usedByStrippedValue_.clear();
    for (int i = 0; i < UsedKeys.Count(); ++i)
        indexUsedLine(i);
    usedVersion_ = UsedKeys.Version();
}

int TTranslator::findLanguageLine(const std::string& upperKey) {
    syncLanguageIndex();
    const auto it = languageByUpperKey_.find(upperKey);
    return it == languageByUpperKey_.end() ? -1 : it->second;
}

// Syncing first matters: the version stored at the end then covers just this one added line, and
// an earlier outside change to UsedKeys is not taken for indexed.
int TTranslator::appendUsedKey(const std::string& line) {
    syncUsedIndex();
    const int index = UsedKeys.Add(line);
    indexUsedLine(index);
    usedVersion_ = UsedKeys.Version();
    return index;
}

// A text without '~' is first traced to its key through the recorded values. With "~FILE=&File" in
// UsedKeys and "~FILE=&Datei" loaded, "File" gives "Datei", or "&Datei" with KeepAmpersand. A text
// that matches no recorded value is returned unchanged, ampersand included.
std::string TTranslator::Translate(const std::string& Text, bool KeepAmpersand) {
    if (Text.empty())
        return {};
    std::string key = Text;
    if (Text[0] != '~') {
        const std::string stripped = StripAmpersand(Text);
        // "&" alone would lead back to a key recorded without a value; there is nothing to do.
        if (stripped.empty())
            return Text;
        syncUsedIndex();
        const auto it = usedByStrippedValue_.find(stripped);
        if (it == usedByStrippedValue_.end())
            return Text;
        key = KeyOfLine(UsedKeys[it->second]);
    }
    const std::string upperKey = UpperCaseGerman(key);
    syncUsedIndex();
    const bool used = usedUpperKeys_.count(upperKey) != 0;
    const int line = findLanguageLine(upperKey);
    if (line >= 0) {
        const std::string languageLine = LanguageLines[line];
        if (!used)
            appendUsedKey(languageLine);
        const std::string value = ValueOfLine(languageLine);
        return value.empty() || KeepAmpersand ? value : StripAmpersand(value);
    }
    // A key the file lacks is recorded without a value, so it still appears among the used keys.
    if (!used)
        appendUsedKey(upperKey + "=");
    return upperKey;
}

namespace {
// A plain file where the stored form belongs: descrambled, no key would be found and every
// window would show raw keys. Said once per file; the text is read from the plain file itself.
void reportUnscrambled(const TStringList& plainLines, const FilePath& file) {
    // Static, so the warning is given once per file for the whole process, even if the translator
    // is made anew.
    static std::set<std::string> reported;
    if (!reported.insert(ShowPath(file)).second)
        return;
    const char* const key = "~LANGUAGE_FILE_NOT_SCRAMBLED";
    std::string text;
    for (const auto& line : plainLines.Lines())
        if (UpperCaseGerman(KeyOfLine(line)) == key) {
            text = ValueOfLine(line);
            break;
        }
    // The built-in words step in when the file has no such key or its text is UTF-8; \xFC is the u
    // umlaut in code page 1252.
    if (text.empty() || LooksLikeUtf8(text))
        text = "Die Sprachdatei ist nicht verschl\xFCsselt gespeichert (KRYPT=3862 fehlt); die "
               "Fenster zeigen nur Schl\xFCssel. / The language file is not scrambled; the "
               "windows show only keys.";
    MessageDlg(text + "\n" + ShowPath(file), mtWarning, mbOK, 0);
}
} // namespace

bool TTranslator::LoadLanguage() {
    Committed = false;
    const FilePath file = ReadableDataFile(LanguageFileName);
    if (!FileExists(file)) {
        LngMessageDlg(BuiltInMessages[bmLanguageFileMissing], mtError, mbOK, 0);
        return false;
    }
    // Cleared only after the file was found: when it is missing, the lines of the earlier language
    // stay in use.
    LanguageLines.Clear();
    TLngFileLines read = LoadLngFile(file, false);
    LanguageFileForm = read.Form;
    if (Scrambled) {
        // A plain file where the stored form belongs would show only keys: said once.
        if (LooksUnscrambled(read.Lines.Lines()))
            reportUnscrambled(read.Lines, file);
        TStringList plain;
        plain.Reserve(read.Lines.Count());
        for (const auto& stored : read.Lines.Lines())
            plain.Add(RotateLngLine(stored, false));
        read.Lines = std::move(plain);
    }
    std::vector<std::string> completed;
    completed.reserve(static_cast<size_t>(read.Lines.Count()));
    for (const auto& plain : read.Lines.Lines()) {
        std::string line = plain;
        // An empty value is filled with its key, "~QUIT=" becoming "~QUIT=~QUIT", so that
        // Translate shows the key instead of a blank.
        if (ValueOfLine(line).empty()) {
            const std::string key = KeyOfLine(line);
            line = key + "=" + key;
        }
        completed.push_back(std::move(line));
    }
    // A file in the UTF-8 form says so; only a code page 1252 file holding UTF-8 is a mistake.
    bool utf8 = false;
    for (auto& line : completed) {
        utf8 = utf8 || (LanguageFileForm == TLngFileForm::Cp1252 && LooksLikeUtf8(line));
        LanguageLines.Add(std::move(line));
    }
    // On the first load these are keys; on later loads they are texts of the earlier language,
    // which Translate traces back through UsedKeys.
    for (auto& message : BuiltInMessages)
        message = std::string(TextPrefix(Translate(message, false), kMaxBuiltInMessage));
    // Saved by an editor as UTF-8, every umlaut would show as two odd characters: said once.
    if (utf8 && utf8Reported_.insert(ShowPath(file)).second) {
        // This text comes from the same file and may itself be UTF-8, hence the conversion before
        // it is shown.
        std::string text = Translate("~LANGUAGE_FILE_IS_UTF8", false);
        if (LooksLikeUtf8(text))
            text = Utf8ToAnsi(text);
        MessageDlg(text + "\n" + ShowPath(file), mtWarning, mbOK, 0);
    }
    return true;
}

// Ends a language change and does nothing until the next LoadLanguage clears Committed. Afterwards
// the texts of the new language are the ones that lead back to keys.
void TTranslator::CommitLanguage() {
    if (Committed)
        return;
    syncLanguageIndex();
    for (int i = 0; i < UsedKeys.Count(); ++i) {
        // Keys are compared with their case here, unlike in Translate; a used line without an
        // exact match keeps its old value.
        const auto it = languageByExactKey_.find(KeyOfLine(UsedKeys[i]));
        if (it != languageByExactKey_.end() && UsedKeys[i] != LanguageLines[it->second])
            UsedKeys.Put(i, LanguageLines[it->second]);
    }
    CurrentLanguageFileName = LanguageFileName;
    // A number whose file is missing is never recorded: the next start would show raw keys.
    if (!FileExists(ReadableDataFile(LanguageFileName))) {
        UsedKeys.Sort();
        Committed = true;
        return;
    }
    try {
        const std::string ext = ExtractFileExt(LanguageFileName);
        // ".049" is stored as "049". The test for an empty extension is needed because substr(1)
        // on an empty string throws.
        IniFile->WriteString(IniSection, "LANGUAGE", ext.empty() ? ext : ext.substr(1, 3));
    } catch (const Exception&) {
        // A failed write is only reported: the new language stays in effect for this run.
        LngMessageDlg(BuiltInMessages[bmCannotWriteIni], mtError, mbOK, 0);
    }
    UsedKeys.Sort();
    Committed = true;
}

// Unlike Translate, this does not record the key and leaves the ampersand in the value.
std::string TTranslator::LookupValue(const std::string& Key) {
    const int line = findLanguageLine(UpperCaseGerman(TrimmedCopy(Key)));
    return line < 0 ? std::string("Not found!") : ValueOfLine(LanguageLines[line]);
}
