#pragma once
// The converter as a user finds it: a program folder with the built language files and help
// pages, a copy of the sample tables as the file list's folder, a folder for export files, and
// the program started (main window and hidden about box) with scripted boxes.
#include "DirectoryListBox.h"
#include "Konvert.h"
#include "LanguageFixture.h"
#include "Vornaxel.h"

#include <filesystem>
#include <set>
#include <string>

class KonvertFixture {
public:
    // number: the language of the start (LANGUAGE in the program INI file).
    explicit KonvertFixture(const std::string& number = "049") {
        namespace fs = std::filesystem;
        std::set<std::string> numbers = {"049", "044", number};
        for (const std::string& n : numbers)
            for (const std::string& file : {"vornaxel." + n, "HELP" + n + ".html"})
                fs::copy_file(std::string(CONVERTER_PROGRAM_DIR) + "/" + file, Lang.Dir.File(file));
        Samples = Lang.Dir.File("samples");
        fs::copy(CONVERTER_SAMPLES_DIR, Samples);
        OutDir = Lang.Dir.File("out");
        fs::create_directory(OutDir);
        if (number != "049")
            Lang.WriteIni("[DEFAULT]\r\nLANGUAGE=" + number + "\r\n");
    }

    TKonvertForm* Start() {
        StartVornaxel();
        KonvertForm->findChild<TDirectoryListBox*>(QStringLiteral("InputDirListBox"))
            ->SetDirectory(FilePath(Samples));
        return KonvertForm;
    }

    TestPath Out(const std::string& name) const { return TestPath(OutDir + "/" + name); }

    // Every file below the program folder.
    std::set<std::string> FolderFiles() const {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Lang.Dir.Path()))
            files.insert(entry.path().string());
        return files;
    }

    LanguageFixture Lang{"vornaxel"};
    std::string Samples;
    std::string OutDir;
};
