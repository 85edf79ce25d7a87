#include "LngCheck.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "LTrans.h"
#include "Utf8.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {
constexpr size_t kMaxValue = 255;

// The placeholders of a text, sorted: "%1".."%99" and printf's "%s", "%d" ("%%" is none).
std::vector<std::string> placeholders(const std::string& text) {
    std::vector<std::string> found;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        const char next = text[i + 1];
        if (next == '%') {
            ++i;
        } else if (next >= '1' && next <= '9') {
            size_t end = i + 2;
            while (end < text.size() && end < i + 3 && text[end] >= '0' && text[end] <= '9')
                ++end;
            found.push_back(text.substr(i, end - i));
        } else if (next == 's' || next == 'd' || next == 'u' || next == 'i') {
            found.push_back(text.substr(i, 2));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// An accelerator is "&" before a character ("&&" is a plain "&", "& " no accelerator).
bool hasAccelerator(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        if (text[i + 1] != ' ')
            return true;
    }
    return false;
}

int firstControl(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return static_cast<int>(i) + 1;
    }
    return 0;
}
} // namespace

bool IsUntranslatedLine(const std::string& line) {
    const std::string value = ValueOfLine(line);
    return value.empty() || value == KeyOfLine(line);
}

TForeignCharacter FirstCharacterNotInCodePage(const std::string& utf8) {
    int column = 0;
    for (const std::uint32_t c : DecodeUtf8(utf8)) {
        ++column;
        if (c == kReplacementCharacter || UnicodeToAnsiChar(c) < 0)
            return {c, column};
    }
    return {};
}

std::string DescribeCharacter(std::uint32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    std::string text = code;
    if (character >= 0x20 && character != 0x7F) {
        text += " '";
        AppendUtf8(text, character);
        text += "'";
    }
    return text;
}

std::vector<TLngProblem> CheckLanguageLines(const std::vector<std::string>& utf8Lines,
                                            const TLngCheckOptions& options) {
    std::vector<TLngProblem> problems;
    std::map<std::string, int> firstLine;
    std::map<std::string, std::string> reference; // upper-cased key: CP1252 value
    for (const auto& utf8 : options.Reference) {
        const std::string line = Utf8ToAnsi(utf8);
        if (line.find('=') != std::string::npos && !IsUntranslatedLine(line))
            reference.emplace(UpperCaseGerman(KeyOfLine(line)), ValueOfLine(line));
    }
    for (size_t i = 0; i < utf8Lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string line = Utf8ToAnsi(utf8Lines[i]);
        const bool blank = TrimmedCopy(line).empty();
        if (options.SkipComments && (blank || line[0] == '#'))
            continue;
        const auto add = [&](TLngProblemKind kind) {
            problems.push_back({number, kind, 0, 0, 0});
            return &problems.back();
        };
        if (options.Missing && IsUntranslatedLine(line))
            add(TLngProblemKind::MissingTranslation);
        if (!blank) {
            const std::string key = KeyOfLine(line);
            const bool hasEquals = line.find('=') != std::string::npos;
            if (!hasEquals)
                add(TLngProblemKind::NoEquals);
            else if (key.empty())
                add(TLngProblemKind::EmptyKey);
            if (!key.empty() && key[0] != '~')
                add(TLngProblemKind::NoTilde);
            if (!key.empty()) {
                const auto [it, inserted] = firstLine.emplace(UpperCaseGerman(key), number);
                if (!inserted)
                    add(TLngProblemKind::DuplicateKey)->FirstLine = it->second;
            }
            const std::string trimmed = TrimmedCopy(line);
            const auto eq = trimmed.find('=');
            if (eq != std::string::npos && trimmed.size() - eq - 1 > kMaxValue)
                add(TLngProblemKind::ValueTooLong);
            const auto ref = reference.find(UpperCaseGerman(key));
            if (hasEquals && ref != reference.end() && !IsUntranslatedLine(line)) {
                const std::string value = ValueOfLine(line);
                if (placeholders(value) != placeholders(ref->second))
                    add(TLngProblemKind::Placeholders);
                if (hasAccelerator(value) != hasAccelerator(ref->second))
                    add(TLngProblemKind::Accelerator);
            }
        }
        if (const int column = firstControl(line))
            add(TLngProblemKind::ControlCharacter)->Column = column;
        if (options.Form == TLngFileForm::Utf8) {
            if (utf8Lines[i].find("\xEF\xBF\xBD") != std::string::npos ||
                !IsValidUtf8(utf8Lines[i]))
                add(TLngProblemKind::InvalidUtf8);
            continue;
        }
        if (LooksLikeUtf8(line))
            add(TLngProblemKind::Utf8Text);
        const TForeignCharacter foreign = FirstCharacterNotInCodePage(utf8Lines[i]);
        if (foreign.Column > 0) {
            TLngProblem* p = add(TLngProblemKind::NotInCodePage);
            p->Character = foreign.Character;
            p->Column = foreign.Column;
        }
    }
    return problems;
}

std::string LngProblemDescription(const TLngProblem& problem) {
    switch (problem.Kind) {
    case TLngProblemKind::MissingTranslation:
        return "missing translation";
    case TLngProblemKind::DuplicateKey:
        return "duplicate key (first in line " + std::to_string(problem.FirstLine) + ")";
    case TLngProblemKind::NoEquals:
        return "no \"=\"";
    case TLngProblemKind::EmptyKey:
        return "empty key";
    case TLngProblemKind::NoTilde:
        return "key without \"~\"";
    case TLngProblemKind::ValueTooLong:
        return "value over 255 characters";
    case TLngProblemKind::NotInCodePage:
        return "character " + DescribeCharacter(problem.Character) + " in column " +
               std::to_string(problem.Column) + " is not in code page 1252";
    case TLngProblemKind::Placeholders:
        return "placeholders (%1, %s) differ from the reference language";
    case TLngProblemKind::Accelerator:
        return "accelerator \"&\" differs from the reference language";
    case TLngProblemKind::ControlCharacter:
        return "control character in column " + std::to_string(problem.Column);
    case TLngProblemKind::Utf8Text:
        return "the text is UTF-8, not code page 1252 (the windows would show \"Ã¤\" for \"ä\")";
    case TLngProblemKind::InvalidUtf8:
        return "bytes that are not UTF-8 in a file of the UTF-8 form";
    }
    return {};
}

const char* LngProblemKey(TLngProblemKind kind) {
    switch (kind) {
    case TLngProblemKind::MissingTranslation:
        return "~CHECK_MISSING_TRANSLATION";
    case TLngProblemKind::DuplicateKey:
        return "~CHECK_DUPLICATE_KEY";
    case TLngProblemKind::NoEquals:
        return "~CHECK_NO_EQUALS";
    case TLngProblemKind::EmptyKey:
        return "~CHECK_EMPTY_KEY";
    case TLngProblemKind::NoTilde:
        return "~CHECK_NO_TILDE";
    case TLngProblemKind::ValueTooLong:
        return "~CHECK_VALUE_TOO_LONG";
    case TLngProblemKind::NotInCodePage:
        return "~CHECK_NOT_IN_CODE_PAGE";
    case TLngProblemKind::Placeholders:
        return "~CHECK_PLACEHOLDERS";
    case TLngProblemKind::Accelerator:
        return "~CHECK_ACCELERATOR";
    case TLngProblemKind::ControlCharacter:
        return "~CHECK_CONTROL_CHARACTER";
    case TLngProblemKind::Utf8Text:
        return "~CHECK_UTF8_TEXT";
    case TLngProblemKind::InvalidUtf8:
        return "~CHECK_INVALID_UTF8";
    }
    return "";
}
