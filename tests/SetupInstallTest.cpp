// A whole installation from the sample source into a temporary target, with the freedesktop
// program-group service in a home of its own: copy, unpacking, menu and autostart entries
// that desktop-file-validate accepts, and a second installation that keeps the data file.
#include "AAUT1.h"
#include "SetupFixture.h"

#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> filesIn(const std::string& folder, const std::string& extension) {
    std::vector<std::string> files;
    if (!fs::is_directory(folder))
        return files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension)
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::string text = ReadFileBytes(path);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines of a desktop file that begin with key and "=".
std::vector<std::string> valuesOf(const std::string& path, const std::string& key) {
    std::vector<std::string> values;
    for (const auto& line : linesOf(path))
        if (line.rfind(key + "=", 0) == 0)
            values.push_back(line.substr(key.size() + 1));
    return values;
}

// desktop-file-validate's errors and warnings (hints are advice, not faults); empty when none.
std::string validate(const std::string& file) {
    const std::string command = "desktop-file-validate '" + file + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "cannot run desktop-file-validate";
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return output + "exit status " + std::to_string(status);
    if (output.find("error") != std::string::npos || output.find("warning") != std::string::npos)
        return output;
    return {};
}

// HOME and the XDG folders in the test's folder while it lives.
class OwnHome {
public:
    explicit OwnHome(const std::string& home) : Data(home + "/data"), Config(home + "/config") {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", Data.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
    }
    ~OwnHome() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;

    const std::string Data;
    const std::string Config;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace

class SetupInstallTest : public QObject {
    Q_OBJECT
private slots:
    void sampleInstallationRegistersValidEntries() {
        SetupFixture f(ReadFileBytes(SETUP_SAMPLE_SOURCE "/setup.ini"));
        OwnHome home(f.Work.File("home"));
        SetProgmanLinkFactory({}); // the freedesktop service
        const std::string source = f.Work.File("quelle");
        fs::copy(SETUP_SAMPLE_SOURCE, source, fs::copy_options::recursive);
        // The programs of the product in their Linux form.
        WriteFileBytes(source + "/vornaxel", "#!/bin/sh\n");
        fs::permissions(source + "/vornaxel", fs::perms::owner_all, fs::perm_options::add);
        const std::string parent = f.Folder("Meine Programme");
        TSetupForm* form = f.Create();
        QVERIFY(f.Watch.Boxes.empty());
        QCOMPARE(form->State.NumberOfDisks, 1);
        f.Use(source, parent);
        // A title that tries to add a key of its own.
        form->Messages.Put(14, "Termine\nExec=/bin/false");
        // One that tries to add commands of its own (an autostart entry running a program).
        const std::string hostile =
            "Hilfe)][CreateGroup(Autostart)][AddItem(/usr/bin/xmessage pwned,Injected";
        form->Messages.Put(21, hostile);

        form->StartBtn()->click();
        const std::string target = parent + "/Dadeviz";
        QCOMPARE(f.Texts(), (std::vector<std::string>{form->Messages[smStartCopy] + " " + target,
                                                      form->Messages[smGroupQuestion]}));
        for (const auto& entry : fs::directory_iterator(SETUP_SAMPLE_SOURCE)) {
            const std::string name = entry.path().filename().string();
            QCOMPARE(ReadFileBytes(target + "/" + name), ReadFileBytes(entry.path().string()));
        }
        QVERIFY(fs::status(target + "/Dadeviz").permissions() ==
                fs::status(source + "/Dadeviz").permissions());
        // The unpacking program of the sample unpacks its archive in the target.
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(target + "/ENTPACKT.TXT"), 10000);

        QVERIFY(form->Timer()->isActive());
        for (int tick = 0; tick < 20 && form->Timer()->isActive(); ++tick)
            form->TimerTimer();
        QCOMPARE(f.Texts().back(), form->Messages[smSucceeded]);
        QCOMPARE(f.Watch.Boxes.back().Type, mtInformation);
        QVERIFY(form->isHidden());

        const auto items = filesIn(home.Data + "/applications", ".desktop");
        const auto autostart = filesIn(home.Config + "/autostart", ".desktop");
        const auto groups = filesIn(home.Data + "/desktop-directories", ".directory");
        QCOMPARE(items.size(), size_t(4));
        QCOMPARE(autostart.size(), size_t(1));
        QCOMPARE(groups.size(), size_t(1));
        QCOMPARE(filesIn(home.Config + "/menus/applications-merged", ".menu").size(), size_t(1));
        std::vector<std::string> all(items);
        all.insert(all.end(), autostart.begin(), autostart.end());
        all.insert(all.end(), groups.begin(), groups.end());
        for (const auto& file : all) {
            const std::string verdict = validate(file);
            QVERIFY2(verdict.empty(), (file + ": " + verdict).c_str());
        }
        // Every item starts the installed programs; the title stayed one value.
        std::vector<std::string> execs;
        for (const auto& file : items) {
            QCOMPARE(valuesOf(file, "Exec").size(), size_t(1));
            QCOMPARE(valuesOf(file, "Name").size(), size_t(1));
            QCOMPARE(valuesOf(file, "Path"), std::vector<std::string>{target});
            execs.push_back(valuesOf(file, "Exec")[0]);
        }
        std::sort(execs.begin(), execs.end());
        const std::string program = "\"" + target + "/Dadeviz\"";
        QCOMPARE(execs,
                 (std::vector<std::string>{program + " TERMINE.QLM", program + " TERMINE.QLM 10",
                                           "\"" + target + "/vornaxel\"",
                                           "xdg-open \"" + target + "/vornaxel.html\""}));
        QCOMPARE(valuesOf(autostart[0], "Exec"),
                 std::vector<std::string>{program + " TERMINE.QLM 10"});
        // The record lists what the run copied and unpacked and every file the group got.
        const std::string record = ReadFileBytes(target + "/setup.manifest");
        for (const char* name : {"Dadeviz", "TERMINE.QLM", "daten.tgz", "ENTPACKT.TXT"})
            QVERIFY2(record.find(std::string("\nfile\t") + name + "\t") != std::string::npos, name);
        for (const auto& file : all)
            QVERIFY2(record.find(file + "\n") != std::string::npos, file.c_str());

        // The hostile title is the help item's name, nothing more.
        for (const auto& file : all)
            QVERIFY2(ReadFileBytes(file).find("Exec=/usr/bin/xmessage") == std::string::npos,
                     file.c_str());
        bool hostileName = false;
        for (const auto& file : items)
            hostileName =
                hostileName || valuesOf(file, "Name") == std::vector<std::string>{hostile};
        QVERIFY(hostileName);

        bool escapedTitle = false;
        for (const auto& file : items)
            escapedTitle =
                escapedTitle ||
                valuesOf(file, "Name") == std::vector<std::string>{"Termine\\nExec=/bin/false"};
        QVERIFY(escapedTitle);

        // A second installation over the first keeps the user's appointments and replaces the
        // entries instead of adding more.
        WriteFileBytes(target + "/TERMINE.QLM", "meine Termine");
        form->show();
        f.Watch.Boxes.clear();
        form->StartBtn()->click();
        QCOMPARE(f.Texts(), (std::vector<std::string>{form->Messages[smStartCopy] + " " + target,
                                                      form->Messages[smDataFileNotOverwritten],
                                                      form->Messages[smGroupQuestion]}));
        QCOMPARE(ReadFileBytes(target + "/TERMINE.QLM"), std::string("meine Termine"));
        for (int tick = 0; tick < 20 && form->Timer()->isActive(); ++tick)
            form->TimerTimer();
        QCOMPARE(f.Texts().back(), form->Messages[smSucceeded]);
        QCOMPARE(filesIn(home.Data + "/applications", ".desktop").size(), size_t(4));
        QCOMPARE(filesIn(home.Config + "/autostart", ".desktop").size(), size_t(1));
    }
};

QTEST_MAIN(SetupInstallTest)
#include "SetupInstallTest.moc"
