// The program-group service on freedesktop folders, driven with the installer's commands.
#include "ProgmanLink.h"
#include "CodePage.h"
#include "FakeProgmanLink.h"
#include "RegistrationCommands.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "XdgProgmanLink.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reading desktop files back by the rules of the format, independently of the writer.
std::string unescapeValue(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is; reading the next
        // character there would go past the value.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        const char c = value[++i];
        // Any other character after a backslash stands for itself, which covers the doubled
        // backslash. The written text a\\nb therefore reads back as a, one backslash, n, b and not
        // as a line break.
        out.push_back(c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
    }
    return out;
}

// Splits an Exec value into program and arguments, the reverse of ExecValue: "/a b/x" in quotes
// followed by termine.qlm 10 gives three words. inWord is kept apart from the text in word, so
// that an empty pair of quotes counts as an argument but a run of blanks does not.
std::vector<std::string> execWords(const std::string& exec) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // Tested first because a doubled percent sign means one both inside and outside quotes. A
        // single one falls through as an ordinary character; field codes are not expanded.
        if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            word.push_back('%');
            inWord = true;
            ++i;
        } else if (quoted && c == '\\' && i + 1 < exec.size()) {
            // A backslash escapes only inside quotes; outside them it is an ordinary character.
            word.push_back(exec[++i]);
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    // The last word has no blank behind it to push it, so it is added here.
    if (inWord)
        words.push_back(word);
    return words;
}

// Keys is a multimap so that a key written twice stays visible to count(); a map would hide the
// second one. Groups counts the header lines.
struct DesktopFile {
    int Groups = 0;
    std::multimap<std::string, std::string> Keys;
    std::string Value(const std::string& key) const {
        const auto it = Keys.find(key);
        return it == Keys.end() ? std::string("<none>") : it->second;
    }
};

DesktopFile readDesktopFile(const std::string& path) {
    DesktopFile file;
    const std::string text = ReadFileBytes(path);
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // For a last line without a line break, end is the text's size and start moves one past
        // it, which ends the loop.
        start = end + 1;
        if (line.empty())
            continue;
        if (line.front() == '[') {
            ++file.Groups;
            continue;
        }
        // A line without "=" is filed with its whole text as both key and value, since npos + 1 is
        // 0. A stray line thus raises the number of keys and shows up in tests that check it.
        const auto eq = line.find('=');
        file.Keys.emplace(line.substr(0, eq), unescapeValue(line.substr(eq + 1)));
    }
    return file;
}

struct Entry {
    std::string Name;
    std::vector<std::string> Exec;
    std::string Path;
    std::string Categories;
    // The order uses Name and Exec alone, enough to line up two lists for comparison. Equality
    // below also checks Path and Categories, so entries that differ there are still reported.
    bool operator<(const Entry& o) const { return std::tie(Name, Exec) < std::tie(o.Name, o.Exec); }
    bool operator==(const Entry& o) const {
        return Name == o.Name && Exec == o.Exec && Path == o.Path && Categories == o.Categories;
    }
};

void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{" << e.Name << " |";
    // Each argument gets its own brackets so that one argument with a blank can be told from two
    // arguments.
    for (const auto& w : e.Exec)
        *os << " [" << w << "]";
    *os << " | " << e.Path << " | " << e.Categories << "}";
}

// Lists the files with the given extension, dot included. The error_code keeps a missing folder
// from throwing: the result is then empty, and tests use that to show that no entries were
// written. The list is sorted because a directory has no fixed order.
std::vector<std::string> filesIn(const std::string& folder, const std::string& extension) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == extension)
            files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Reads every entry of a folder and checks on the way what holds for each: one group, type
// Application, a single Exec and a single Name. The checks are EXPECTs, so one bad file does not
// hide the others.
std::vector<Entry> entriesIn(const std::string& folder) {
    std::vector<Entry> entries;
    for (const auto& path : filesIn(folder, ".desktop")) {
        const auto file = readDesktopFile(path);
        EXPECT_EQ(file.Groups, 1) << path;
        EXPECT_EQ(file.Value("Type"), "Application") << path;
        EXPECT_EQ(file.Keys.count("Exec"), 1u) << path;
        EXPECT_EQ(file.Keys.count("Name"), 1u) << path;
        const std::string categories =
            file.Keys.count("Categories") ? file.Value("Categories") : "";
        entries.push_back(
            {file.Value("Name"), execWords(file.Value("Exec")), file.Value("Path"), categories});
        // rfind with position 0 can match only at the start, so this asks whether the file name
        // begins with "vornaxel-".
        EXPECT_EQ(ExtractFileName(FilePath(path)).Bytes().rfind("vornaxel-", 0), 0u) << path;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The last folder sets start to one past the size, which ends the loop. A result of "" means
    // that no folder holds an executable file of that name.
    while (start <= folders.size()) {
        auto end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Runs desktop-file-validate on each file; the files must pass without errors or warnings.
void expectValid(const std::vector<std::string>& files) {
    // Without the tool the check is left out with a printed note and the test goes on, so a pass
    // on such a machine says nothing about validity.
    const std::string validator = findOnPath("desktop-file-validate");
    if (validator.empty()) {
        std::printf("desktop-file-validate is not installed; files not validated\n");
        return;
    }
    for (const auto& file : files) {
        // The path is put between single quotes for the shell, and one inside the path would end
        // them. A failed ASSERT leaves only this function; the calling test continues.
        ASSERT_EQ(file.find('\''), std::string::npos);
        FILE* pipe = ::popen(("'" + validator + "' '" + file + "' 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        // The output has been read to its end by now, so the validator is not stuck on a full
        // pipe. pclose returns a wait status, which has to be taken apart to get the exit code.
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file << "\n" << output;
        // The text is searched as well as the exit code, because a warning need not make the tool
        // fail.
        EXPECT_EQ(output.find("error"), std::string::npos) << output;
        EXPECT_EQ(output.find("warning"), std::string::npos) << output;
    }
}

// A home of its own with separate data and config folders.
class ProgmanLinkTest : public ::testing::Test {
protected:
    // Saves the three variables before changing them. An unset variable is kept as nullopt and not
    // as "", so that TearDown can unset it again. Only Home is created: Data and Config stay
    // missing until something is written, and several tests rely on that.
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        Home = Dir.File("home");
        Data = Home + "/data";
        Config = Home + "/config";
        fs::create_directories(Home);
        ::setenv("HOME", Home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", Data.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    // The product in a target folder: the programs in their Linux form and the help page.
    std::string Product(const std::string& relative) {
        // Builds the target folder that the commands refer to and returns its path in UTF-8. The
        // file is "Dadeviz" while tests send "dadeviz.exe", so the expected entries also show that
        // the name on disk was found.
        const TestPath target = Dir.File(relative);
        fs::create_directories(target);
        for (const char* program : {"Dadeviz", "vornaxel"}) {
            WriteFileBytes(target + "/" + program, "#!/bin/sh\n");
            ::chmod((target + "/" + program).c_str(), 0755);
        }
        WriteFileBytes(target + "/vornaxel.html", "<html></html>");
        WriteFileBytes(target + "/TERMINE.QLM", "");
        return target;
    }

    // The commands are written here as CP1252 texts; the service takes UTF-8.
    void Send(IProgmanLink& link, const std::vector<std::string>& commands) {
        // EXPECT keeps the sequence going after a refused command, so the later ones are still
        // sent and one failure does not hide the rest.
        for (const auto& command : commands)
            EXPECT_TRUE(link.ExecuteMacro(AnsiToUtf8(command), false)) << command;
    }

    TempDir Dir;
    std::string Home;
    std::string Data;
    std::string Config;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

struct SequenceCase {
    const char* Name;
    const char* Target; // below the test folder; CP1252
    bool Autostart;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.Name;
}

// Takes WithParamInterface because ProgmanLinkTest already derives from Test; TestWithParam would
// bring in that base a second time.
class ProgmanSequence : public ProgmanLinkTest,
                        public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ProgmanSequence, RegistersMenuItemsAndAutostart) {
    const auto& param = GetParam();
    // The two decoys below are cut from this path. For "Programme, Tools/Da, de viz" they are the
    // file "Programme," up to the first blank and the file "Programme" up to the first comma.
    const std::string target = Product(AnsiToUtf8(param.Target));
    // A file named like the first words of the path must not be taken for the program.
    if (std::string(param.Target).find(' ') != std::string::npos)
        WriteFileBytes(target.substr(0, target.find(' ')), "");
    // Nor one named like the path up to its first comma.
    if (std::string(param.Target).find(',') != std::string::npos)
        WriteFileBytes(target.substr(0, target.find(',')), "");
    // Send converts each command from CP1252 to UTF-8, so the UTF-8 path goes back to CP1252
    // first. Passed as it is, its umlauts would be converted twice and name a folder that does not
    // exist.
    const std::string targetText = Utf8ToAnsi(target);

    TXdgProgmanLink link;
    ASSERT_TRUE(link.OpenLink());
    Send(link, RegistrationCommands(targetText, "Termine", "Quilm", param.Autostart));
    link.CloseLink();

    const auto directory =
        readDesktopFile(Data + "/desktop-directories/vornaxel-Dadeviz.directory");
    EXPECT_EQ(directory.Value("Type"), "Directory");
    EXPECT_EQ(directory.Value("Name"), "Dadeviz");

    const QString menuPath =
        QString::fromStdString(Config + "/menus/applications-merged/vornaxel-Dadeviz.menu");
    QFile menu(menuPath);
    ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&menu);
    // Collects the element texts in document order and leaves out the white space between
    // elements. The XML reader resolves escapes itself, so the comparison is with plain names, and
    // hasError catches a file that is not well formed.
    QStringList texts;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::Characters && !xml.isWhitespace())
            texts << xml.text().toString();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(texts, (QStringList{"Applications", "vornaxel-Dadeviz", "vornaxel-Dadeviz.directory",
                                  "X-vornaxel-Dadeviz"}));

    // The same category as the last text of the menu file, which is what ties the items to this
    // menu. In a desktop entry it is a list value, so it carries a closing semicolon there.
    const std::string category = "X-vornaxel-Dadeviz;";
    const Entry dates{"Termine", {target + "/Dadeviz", "TERMINE.QLM"}, target, category};
    const Entry quilm{"Quilm", {target + "/Dadeviz", "TERMINE.QLM", "10"}, target, category};
    // The help item starts xdg-open with the page, yet its working folder is that of the help
    // file, not one derived from xdg-open.
    const Entry help{"Vornaxel-Hilfe", {"xdg-open", target + "/vornaxel.html"}, target, category};
    const Entry converter{"Vornaxel", {target + "/vornaxel"}, target, category};
    std::vector<Entry> menuItems{dates, quilm, help, converter};
    // entriesIn returns its list sorted, so the expected one needs the same order for the
    // comparison.
    std::sort(menuItems.begin(), menuItems.end());
    EXPECT_EQ(entriesIn(Data + "/applications"), menuItems);

    // The autostart entry repeats the Quilm command without a category, as it belongs to no menu.
    // With Autostart off the list stays empty, which a missing folder satisfies too.
    std::vector<Entry> autostartItems;
    if (param.Autostart)
        autostartItems.push_back({"Quilm", quilm.Exec, target, ""});
    EXPECT_EQ(entriesIn(Config + "/autostart"), autostartItems);

    auto files = filesIn(Data + "/applications", ".desktop");
    const auto started = filesIn(Config + "/autostart", ".desktop");
    files.insert(files.end(), started.begin(), started.end());
    files.push_back(Data + "/desktop-directories/vornaxel-Dadeviz.directory");
    expectValid(files);
}

// ShellCharacters puts characters that need quoting in an Exec value into the target path: the
// percent sign has to be doubled and the rest quoted, and execWords must still give back the real
// path. CommasBlanksUtf8 has two bytes above ASCII that must survive the change of code page both
// ways.
INSTANTIATE_TEST_SUITE_P(
    Progman, ProgmanSequence,
    ::testing::Values(
        SequenceCase{"Defaults", "Programme/Dadeviz", true},
        SequenceCase{"AutostartOff", "Programme/Dadeviz", false},
        SequenceCase{"Blanks", "My Programs/Dadeviz", true},
        SequenceCase{"CommasBlanksUtf8", "Programme, Tools/Da, de viz \xFC\x80", true},
        SequenceCase{"ShellCharacters",
                     "A $B 100% \"q\" 'r' `s` back\\slash;&|(x) M\xFCller/Dadeviz", true}),
    [](const auto& row) { return std::string(row.param.Name); });

struct TitleCase {
    const char* Name;
    const char* Title; // CP1252, as a language file gives it
    const char* Shown; // UTF-8, as the menu shows it
};

void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.Name;
}

class ProgmanTitles : public ProgmanLinkTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(ProgmanTitles, TitleCannotAddALineOrAKey) {
    const std::string target = Product("Programme/Dadeviz");
    TXdgProgmanLink link;
    ASSERT_TRUE(link.OpenLink());
    // The title is placed directly before the closing ")]" and sent as part of one command, so
    // everything after the first comma behind the program has to arrive in Name.
    Send(link, {"[CreateGroup(Dadeviz,0)]",
                "[AddItem(" + target + "/dadeviz.exe termine.qlm," + GetParam().Title + ")]"});

    const auto files = filesIn(Data + "/applications", ".desktop");
    ASSERT_EQ(files.size(), 1u);
    const auto file = readDesktopFile(files[0]);
    // The title of the row NewGroup contains a "[Desktop Entry]" line. Written with real line
    // breaks it would be counted as a second group here, and its "Type=Link" would add a key.
    EXPECT_EQ(file.Groups, 1);
    // Version, Type, Name, Exec, TryExec, Path, Terminal, Categories
    EXPECT_EQ(file.Keys.size(), 8u);
    // readDesktopFile has already undone the escapes, so Shown holds real line breaks although the
    // file keeps the value on one line.
    EXPECT_EQ(file.Value("Name"), GetParam().Shown);
    EXPECT_EQ(file.Value("Type"), "Application");
    // The program takes its spelling from the disk but arguments are passed on as sent: the file
    // is "TERMINE.QLM", and Exec still says "termine.qlm".
    EXPECT_EQ(execWords(file.Value("Exec")),
              (std::vector<std::string>{target + "/Dadeviz", "termine.qlm"}));
    expectValid(files);
}

// In the row Specials the outer blank and the tab are trimmed. The single percent sign stays
// single, because doubling belongs to Exec and not to Name.
INSTANTIATE_TEST_SUITE_P(
    Progman, ProgmanTitles,
    ::testing::Values(
        TitleCase{"NewlineAndExec", "Termine\nExec=/bin/evil", "Termine\nExec=/bin/evil"},
        TitleCase{"NewGroup", "Termine\r\n[Desktop Entry]\nType=Link",
                  "Termine\r\n[Desktop Entry]\nType=Link"},
        TitleCase{"ExecKey", "Exec=/bin/evil", "Exec=/bin/evil"},
        TitleCase{"CommasAndParentheses", "Termine, alle (10 Tage)", "Termine, alle (10 Tage)"},
        TitleCase{"Specials", " \\ 100% $x\t", "\\ 100% $x"},
        TitleCase{"Umlauts", "T\xFCrkei \x80", "T\xC3\xBCrkei \xE2\x82\xAC"}),
    [](const auto& row) { return std::string(row.param.Name); });

// What a registration wrote, names of files aside: every entry and the group files.
struct Written {
    std::vector<Entry> Menu;
    std::vector<Entry> Autostart;
    // Numbers are enough for the group files: one group writes one of each, so a title that
    // managed to open a second group would raise them.
    std::size_t Directories = 0;
    std::size_t Menus = 0;
};

class ProgmanHostileTitles : public ProgmanLinkTest,
                             public ::testing::WithParamInterface<TitleCase> {
protected:
    // Runs a full registration with autostart in folders of its own, so that two calls in one test
    // do not see each other's files. The variables are set before the link is opened; TearDown
    // restores them afterwards.
    Written Register(const std::string& home, const std::string& target, const std::string& t14,
                     const std::string& t15) {
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        TXdgProgmanLink link;
        EXPECT_TRUE(link.OpenLink());
        Send(link, RegistrationCommands(target, t14, t15, true));
        link.CloseLink();
        return {entriesIn(home + "/data/applications"), entriesIn(home + "/config/autostart"),
                filesIn(home + "/data/desktop-directories", ".directory").size(),
                filesIn(home + "/config/menus/applications-merged", ".menu").size()};
    }
};

// A title from a language file is data: the registration writes exactly the entries of a plain
// title, only the shown name differs.
TEST_P(ProgmanHostileTitles, GiveExactlyThePlainEntries) {
    // Both runs use the same target, so Exec and Path come out equal and the shown name is the
    // only difference left to explain.
    const std::string target = Product("Programme, Tools/Dadeviz");
    const Written plain = Register(Dir.File("plain"), target, "Termine", "Quilm");
    const Written hostile = Register(Dir.File("hostile"), target, "Termine", GetParam().Title);
    // Gives the plain entries the other title and sorts them again, since the order depends on the
    // name. The result is what the second run has to produce.
    const auto rename = [](std::vector<Entry> entries, const std::string& from,
                           const std::string& to) {
        for (auto& entry : entries)
            if (entry.Name == from)
                entry.Name = to;
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    // Without these two checks, two runs that wrote nothing would compare equal and the test would
    // pass.
    ASSERT_EQ(plain.Menu.size(), 4u);
    ASSERT_EQ(plain.Autostart.size(), 1u);
    EXPECT_EQ(hostile.Menu, rename(plain.Menu, "Quilm", GetParam().Shown));
    EXPECT_EQ(hostile.Autostart, rename(plain.Autostart, "Quilm", GetParam().Shown));
    EXPECT_EQ(hostile.Directories, 1u);
    EXPECT_EQ(hostile.Menus, 1u);
    EXPECT_FALSE(fs::exists(Dir.File("hostile/data/applications/pwned")));
    auto files = filesIn(Dir.File("hostile/data/applications"), ".desktop");
    const auto started = filesIn(Dir.File("hostile/config/autostart"), ".desktop");
    files.insert(files.end(), started.begin(), started.end());
    expectValid(files);
}

// All titles are ASCII and have no outer blanks, so Title and Shown are the same text. PathLike is
// there for the file name: entriesIn checks that it begins with "vornaxel-" whatever the title
// holds.
INSTANTIATE_TEST_SUITE_P(
    Progman, ProgmanHostileTitles,
    ::testing::Values(
        TitleCase{"InjectedCommands",
                  "Quilm)][CreateGroup(Autostart)][AddItem(/usr/bin/xmessage pwned,Injected",
                  "Quilm)][CreateGroup(Autostart)][AddItem(/usr/bin/xmessage pwned,Injected"},
        TitleCase{"ClosingBrackets", "Quilm)]", "Quilm)]"},
        TitleCase{"NextCommand", "][CreateGroup(Evil)][ShowGroup(1)",
                  "][CreateGroup(Evil)][ShowGroup(1)"},
        TitleCase{"CommasAndParenthesis", "a, b, (c", "a, b, (c"},
        TitleCase{"Quotes", "\"q\" ,\"/bin/sh\"", "\"q\" ,\"/bin/sh\""},
        TitleCase{"Newlines", "Q\n)]\n[CreateGroup(Autostart)]\n[AddItem(/bin/sh,x",
                  "Q\n)]\n[CreateGroup(Autostart)]\n[AddItem(/bin/sh,x"},
        TitleCase{"PathLike", "../../../../../../bin/sh", "../../../../../../bin/sh"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST_F(ProgmanLinkTest, TwoCommandsInOneTextAreOneCommandWithItsText) {
    TXdgProgmanLink link;
    ASSERT_TRUE(link.OpenLink());
    EXPECT_TRUE(link.ExecuteMacro("[CreateGroup(Dadeviz)][CreateGroup(Autostart)]", false));
    // Had the text been taken as two commands, the second would have selected the autostart
    // folder. Instead there is one group whose name contains the middle of the text, as the last
    // check shows.
    EXPECT_FALSE(fs::exists(Config + "/autostart"));
    const auto directories = filesIn(Data + "/desktop-directories", ".directory");
    ASSERT_EQ(directories.size(), 1u);
    EXPECT_EQ(readDesktopFile(directories[0]).Value("Name"), "Dadeviz)][CreateGroup(Autostart");
}

TEST_F(ProgmanLinkTest, EntriesGetTryExecAndTheProgramsIcon) {
    const std::string target = Product("Programme/Dadeviz");
    // The picture differs from the program "Dadeviz" in the case of both name and extension, so
    // finding it shows that case is ignored.
    WriteFileBytes(target + "/dadeviz.PNG", "png");
    TXdgProgmanLink link;
    ASSERT_TRUE(link.OpenLink());
    Send(link, {"[CreateGroup(Dadeviz,0)]", "[AddItem(" + target + "/dadeviz.exe,Termine)]",
                "[AddItem(" + target + "/vornaxel.exe,Vornaxel)]",
                "[AddItem(" + target + "/missing.exe,Missing)]"});
    // Entries are looked up by shown name, because the order of the files on disk says nothing
    // about the order of the commands.
    std::map<std::string, DesktopFile> byName;
    for (const auto& path : filesIn(Data + "/applications", ".desktop")) {
        const auto file = readDesktopFile(path);
        byName[file.Value("Name")] = file;
    }
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName["Termine"].Value("Icon"), target + "/dadeviz.PNG");
    EXPECT_EQ(byName["Termine"].Value("TryExec"), target + "/Dadeviz");
    EXPECT_EQ(byName["Vornaxel"].Value("Icon"), "<none>");
    EXPECT_EQ(byName["Vornaxel"].Value("TryExec"), target + "/vornaxel");
    // An item whose program does not exist is still written, but without TryExec. By the
    // desktop-entry standard, a TryExec that names no executable file lets a menu leave the entry
    // out.
    EXPECT_EQ(byName["Missing"].Value("TryExec"), "<none>");
}

// Groups for every user, or written by root into another user's home: fixed folders, and files
// and made folders given to that user.
TEST_F(ProgmanLinkTest, FixedFoldersAndOwner) {
    const std::string target = Product("Programme/Dadeviz");
    // Only root can give files away, so root uses an id different from its own. Any other user
    // keeps the own id, and the check below then shows only that setting the owner does no harm.
    const int owner = ::geteuid() == 0 ? 4242 : static_cast<int>(::getuid());
    TXdgProgmanLink link;
    link.SetFolders({Dir.File("sys/share"), Dir.File("sys/xdg"), owner, owner});
    ASSERT_TRUE(link.OpenLink());
    EXPECT_EQ(link.DataFolder(), Dir.File("sys/share"));
    Send(link, RegistrationCommands(target, "Termine", "Quilm", true));
    // The variables still point to Data and Config; that neither exists shows that the fixed
    // folders replace them completely.
    EXPECT_FALSE(fs::exists(Data));
    EXPECT_FALSE(fs::exists(Config));
    const auto written = link.WrittenFiles();
    EXPECT_EQ(written.Entries.size(), 5u); // four items and the autostart entry
    EXPECT_EQ(written.Groups,
              (std::vector<std::string>{
                  Dir.File("sys/share/desktop-directories/vornaxel-Dadeviz.directory"),
                  Dir.File("sys/xdg/menus/applications-merged/vornaxel-Dadeviz.menu")}));
    std::vector<std::string> all(written.Entries);
    all.insert(all.end(), written.Groups.begin(), written.Groups.end());
    // Folders are checked along with files, up to "sys" itself: each level made on the way has to
    // belong to the owner, not just the last one.
    for (const char* folder : {"sys", "sys/share", "sys/share/applications", "sys/xdg/autostart",
                               "sys/xdg/menus/applications-merged"})
        all.push_back(Dir.File(folder));
    for (const auto& path : all) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(static_cast<int>(st.st_uid), owner) << path;
    }
    EXPECT_EQ(entriesIn(Dir.File("sys/xdg/autostart")).size(), 1u);
}

TEST_F(ProgmanLinkTest, LinkMustBeOpenAndOpenOnlyOnce) {
    TXdgProgmanLink link;
    EXPECT_FALSE(link.ExecuteMacro("[CreateGroup(Dadeviz,0)]", false));
    EXPECT_TRUE(link.OpenLink());
    // The refused second call leaves the open link as it was, which the accepted command after it
    // shows.
    EXPECT_FALSE(link.OpenLink());
    EXPECT_TRUE(link.ExecuteMacro("[CreateGroup(Dadeviz,0)]", false));
    link.CloseLink();
    EXPECT_FALSE(link.ExecuteMacro("[ShowGroup(1)]", false));
    EXPECT_TRUE(link.OpenLink());
    // A new conversation has no group selected yet.
    EXPECT_FALSE(link.ExecuteMacro("[AddItem(/bin/true,True)]", false));
}

TEST_F(ProgmanLinkTest, TextsThatAreNoCommandsAreRefusedAndWriteNothing) {
    TXdgProgmanLink link;
    ASSERT_TRUE(link.OpenLink());
    for (const char* text :
         {"", "CreateGroup(Dadeviz)", "[CreateGroup(Dadeviz)", "[DeleteGroup(Dadeviz)]",
          "[CreateGroup()]", "[ShowGroup]", "[AddItem()]", "[AddItem(,Title)]",
          "[CreateGroup(Dadeviz)] and more", "[Explode(1)]", "[CreateGroup(, 0)]",
          "[CreateGroup(Dadeviz)] [Explode(1)"})
        EXPECT_FALSE(link.ExecuteMacro(text, false)) << text;
    // Not even an empty folder may remain. This also shows that OpenLink itself creates nothing in
    // the two homes.
    EXPECT_FALSE(fs::exists(Data));
    EXPECT_FALSE(fs::exists(Config));
}

TEST_F(ProgmanLinkTest, FoldersThatCannotBeWrittenMakeTheCommandFail) {
    // A file where a folder should be stops even root.
    WriteFileBytes(Dir.File("blocker"), "");
    ::setenv("XDG_DATA_HOME", Dir.File("blocker").c_str(), 1);
    TXdgProgmanLink link;
    // Opening succeeds although the data folder is unusable; the fault appears with the first
    // command that has to write there. The autostart group after it needs the config folder alone
    // and therefore works.
    ASSERT_TRUE(link.OpenLink());
    EXPECT_FALSE(link.ExecuteMacro("[CreateGroup(Dadeviz,0)]", false));
    EXPECT_TRUE(link.ExecuteMacro("[CreateGroup(Autostart)]", false));
    link.CloseLink();

    ::setenv("XDG_DATA_HOME", Data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", Dir.File("blocker").c_str(), 1);
    // The same object is opened again and works with the changed variables, so the folders are not
    // fixed once at construction.
    ASSERT_TRUE(link.OpenLink());
    EXPECT_FALSE(link.ExecuteMacro("[CreateGroup(Autostart)]", false));
    link.CloseLink();

    ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
    ASSERT_TRUE(link.OpenLink());
    EXPECT_TRUE(link.ExecuteMacro("[CreateGroup(Dadeviz,0)]", false));
    // The group is already selected at this point. A file in place of the applications folder
    // makes the item alone fail.
    WriteFileBytes(Data + "/applications", "");
    EXPECT_FALSE(link.ExecuteMacro("[AddItem(/bin/true,True)]", false));
}

// The XDG base directory rules call for absolute paths, so a relative value is treated like a
// missing one. One variable is unset and the other relative, and both end at the defaults below
// HOME.
TEST_F(ProgmanLinkTest, FoldersFollowHomeWhenTheXdgValuesAreMissingOrRelative) {
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    TXdgProgmanLink link;
    ASSERT_TRUE(link.OpenLink());
    EXPECT_EQ(link.DataHome(), Home + "/.local/share");
    EXPECT_EQ(link.ConfigHome(), Home + "/.config");
    EXPECT_TRUE(link.ExecuteMacro("[CreateGroup(Dadeviz,0)]", false));
    EXPECT_TRUE(fs::exists(Home + "/.local/share/desktop-directories/vornaxel-Dadeviz.directory"));
    EXPECT_TRUE(fs::exists(Home + "/.config/menus/applications-merged/vornaxel-Dadeviz.menu"));
}

TEST_F(ProgmanLinkTest, RunningTheRegistrationAgainReplacesItsEntries) {
    const std::string target = Product("Programme/Dadeviz");
    TXdgProgmanLink link;
    ASSERT_TRUE(link.OpenLink());
    Send(link, RegistrationCommands(target, "Termine", "Quilm", true));
    Send(link, RegistrationCommands(target, "Dates", "Quilm", true));
    const auto entries = entriesIn(Data + "/applications");
    // The second run changes one title. If it merely added or overwrote by title, "Termine" would
    // remain beside "Dates" and there would be five entries.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const Entry& e) { return e.Name == "Termine"; }),
              0);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const Entry& e) { return e.Name == "Dates"; }),
              1);
    EXPECT_EQ(entriesIn(Config + "/autostart").size(), 1u);
}

TEST_F(ProgmanLinkTest, GroupNamesBecomeSafeFileNames) {
    TXdgProgmanLink link;
    ASSERT_TRUE(link.OpenLink());
    // The second group name looks like a file-name form of the first, with "_" for the blank and
    // the umlaut. Both groups must still get files of their own, and the "../" must not lead out
    // of the folder.
    Send(link, {"[CreateGroup(../Mein B\xFCro)]", "[AddItem(/bin/true,Wahr)]",
                "[CreateGroup(Mein_B_ro)]"});
    const auto directories = filesIn(Data + "/desktop-directories", ".directory");
    ASSERT_EQ(directories.size(), 2u);
    for (const auto& path : directories)
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(Data + "/desktop-directories"));
    // The order of the two files depends on how their names are formed, so the shown names are
    // sorted before the comparison.
    std::vector<std::string> names{readDesktopFile(directories[0]).Value("Name"),
                                   readDesktopFile(directories[1]).Value("Name")};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"../Mein B\xC3\xBCro", "Mein_B_ro"}));
    const auto entries = entriesIn(Data + "/applications");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Exec, std::vector<std::string>{"/bin/true"});
    EXPECT_EQ(entries[0].Path, "/bin");
    expectValid(directories);
}

TEST(FakeProgman, RecordsEveryCommandAndFailsAsTold) {
    TFakeProgmanLink fake;
    EXPECT_FALSE(fake.ExecuteMacro("[CreateGroup(Dadeviz,0)]", false)); // not open
    EXPECT_TRUE(fake.OpenLink());
    EXPECT_FALSE(fake.OpenLink());
    // Calls are counted from the first one, refused or not. The call before OpenLink is number 1,
    // so number 3 is the second registration command and clears expected[1].
    fake.FailCall(3);
    fake.FailCommand("[ShowGroup(2)]");
    const auto commands = RegistrationCommands("/opt/Dadeviz", "Termine", "Quilm", true);
    std::vector<bool> results;
    for (const auto& command : commands)
        results.push_back(fake.ExecuteMacro(command, false));
    EXPECT_FALSE(fake.ExecuteMacro("no command", false));
    fake.CloseLink();
    fake.CloseLink();

    std::vector<bool> expected(12, true);
    expected[1] = false; // the third call overall
    expected[9] = false; // [ShowGroup(2)]
    EXPECT_EQ(results, expected);
    // One call before opening, twelve commands and the text "no command" make 14: calls are
    // recorded even when they fail. Cutting off the first and the last leaves the registration
    // itself.
    ASSERT_EQ(fake.Calls().size(), 14u);
    const auto sent = fake.Commands();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.end() - 1), commands);
    EXPECT_FALSE(fake.Calls().back().Result);
    // The refused second OpenLink and the second CloseLink are not counted.
    EXPECT_EQ(fake.OpenCount(), 1);
    EXPECT_EQ(fake.CloseCount(), 1);
    EXPECT_FALSE(fake.IsOpen());
}

TEST(FakeProgman, BrokenLinkAndRefusedOpen) {
    TFakeProgmanLink fake;
    fake.FailOpen();
    EXPECT_FALSE(fake.OpenLink());
    fake.FailOpen(false);
    ASSERT_TRUE(fake.OpenLink());
    // The first five commands succeed and everything from the sixth on fails. The registration
    // without autostart has six commands, so just the last value is false.
    fake.BreakAfter(5);
    std::vector<bool> results;
    for (const auto& command : RegistrationCommands("/opt/Dadeviz", "T", "Q", false))
        results.push_back(fake.ExecuteMacro(command, false));
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_FALSE(fake.ExecuteMacro("[Explode(1)]", false));
}

TEST(ProgmanFactory, CreatesTheFreedesktopLinkUnlessTestsSayOtherwise) {
    EXPECT_NE(dynamic_cast<TXdgProgmanLink*>(CreateProgmanLink().get()), nullptr);
    TFakeProgmanLink* made = nullptr;
    // The factory keeps a reference to the local variable made, which holds a plain pointer; the
    // link returned by CreateProgmanLink owns the object.
    SetProgmanLinkFactory([&made] {
        auto fake = std::make_unique<TFakeProgmanLink>();
        made = fake.get();
        return fake;
    });
    const auto link = CreateProgmanLink();
    EXPECT_EQ(link.get(), made);
    // The factory is shared by the whole program. Passing nullptr brings back the default; without
    // it later tests would get the fake, and the lambda would write to a variable that no longer
    // exists.
    SetProgmanLinkFactory(nullptr);
    EXPECT_NE(dynamic_cast<TXdgProgmanLink*>(CreateProgmanLink().get()), nullptr);
}

} // namespace
