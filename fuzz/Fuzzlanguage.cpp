// Loads arbitrary bytes as a language file, then translates keys and texts taken from the
// same bytes, switches language and looks values up.
#include "FuzzFiles.h"
#include "LTrans.h"
#include "ScriptedDialogs.h"
#include "SysUtils.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static ScriptedDialogs boxes;
    boxes.Clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string program = FuzzFolder() + "prog";
    SetProgramFileName(FilePath(program));
    FuzzWriteFile(program + ".049", bytes);
    FuzzWriteFile(program + ".044", std::string(bytes.rbegin(), bytes.rend()));
    FuzzWriteFile(program + ".ini", size > 0 && data[0] & 1 ? "[DEFAULT]\nKRYPT=3862\n" : "");
    ResetBuiltInMessages();
    CreateTranslator();
    TTranslator& t = *Translator;
    if (!t.LoadLanguage())
        std::abort();
    // Every chunk between line breaks and "=" is tried as key and as text.
    std::vector<std::string> shown;
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size() && shown.size() < 64; ++i) {
        if (i == bytes.size() || bytes[i] == '\n' || bytes[i] == '=' || bytes[i] == '\r') {
            const std::string piece = bytes.substr(start, i - start);
            shown.push_back(t.Translate(piece, (i & 1) != 0));
            shown.push_back(t.Translate("~" + piece, (i & 2) != 0));
            t.LookupValue(piece);
            start = i + 1;
        }
    }
    for (const char* number : {"044", "049"}) {
        t.CommitLanguage();
        t.LanguageFileName = FilePath(program + "." + number);
        t.LoadLanguage();
        for (auto& text : shown)
            text = t.Translate(text, false);
    }
    for (const auto& message : BuiltInMessages)
        if (message.size() > 100)
            std::abort();
    DestroyTranslator();
    return 0;
}
