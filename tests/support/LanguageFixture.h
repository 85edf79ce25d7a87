#pragma once
// A program folder of its own: program path, INI file and language files, a fresh
// translator state and scripted message boxes.
#include "LTrans.h"
#include "ScriptedDialogs.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <string>
#include <vector>

class LanguageFixture {
public:
    explicit LanguageFixture(const std::string& programName = "prog") {
        Program = Dir.File(programName);
        SetProgramFileName(FilePath(Program));
        ResetBuiltInMessages();
        DestroyTranslator();
    }
    ~LanguageFixture() {
        DestroyTranslator();
        ResetBuiltInMessages();
        SetProgramFileName(FilePath());
    }

    // Writes the language file of that country number, scrambled unless plain.
    void WriteLanguage(const std::string& number, const std::vector<std::string>& lines,
                       bool plain = false) const {
        std::string bytes;
        for (const auto& line : lines)
            bytes += (plain ? line : ScrambleLine(line)) + "\r\n";
        WriteFileBytes(LanguageFile(number), bytes);
    }
    void WriteIni(const std::string& text) const { WriteFileBytes(Ini(), text); }
    TestPath Ini() const { return ChangeFileExt(Program, ".ini").Bytes(); }
    TestPath LanguageFile(const std::string& number) const {
        return ChangeFileExt(Program, "." + number).Bytes();
    }

    TempDir Dir;
    TestPath Program;
    ScriptedDialogs Boxes;
};
