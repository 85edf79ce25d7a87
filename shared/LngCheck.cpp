#include "LngCheck.h"

#include "AAUT1.h"
#include "CodePage.h"
#include "LTrans.h"
#include "Utf8.h"

#include <cstdio>
#include <map>

namespace {
constexpr size_t kMaxValue = 255;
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
        }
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
    }
    return "";
}
