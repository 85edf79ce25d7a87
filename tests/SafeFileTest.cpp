// Writers that replace whole files: a failed write leaves what was there byte for byte and no
// temporary file; pipes and folders are refused without blocking.
#include "SafeFile.h"
#include "FileSizeLimit.h"
#include "IniFiles.h"
#include "StringList.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Directory iteration has no fixed order, so the names are sorted to compare with a literal list.
// Dot files are listed too, so a leftover temporary file shows up as an extra entry whatever it is
// called.
std::vector<std::string> entriesOf(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path().c_str()))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

struct Writer {
    const char* Name;
    std::function<void(const FilePath&)> Write; // throws on failure
};

// The payloads are far above the 4096 bytes of the FullDisk case: 200000 characters in two
// writers, 20000 lines of at least 11 characters ("~KEY_0=Wert") in the third. A payload below the
// limit would be written without error and fail that case. FaultCase keeps pointers into this
// array, so it has to outlive the tests.
const Writer kWriters[] = {
    {"WholeFile", [](const FilePath& f) { WriteWholeFile(f, std::string(200000, 'n')); }},
    {"StringList",
     [](const FilePath& f) {
         TStringList lines;
         for (int i = 0; i < 20000; ++i)
             lines.Add("~KEY_" + std::to_string(i) + "=Wert");
         lines.SaveToFile(f);
     }},
    {"IniFile",
     [](const FilePath& f) {
         TIniFile(f).WriteString("DEFAULT", "LANGUAGE", std::string(200000, '4'));
     }},
};

enum class Fault { FullDisk, FolderInTheWay, Pipe, UnwritableFolder };

struct FaultCase {
    const Writer* W;
    Fault F;
};

std::string faultName(Fault f) {
    switch (f) {
    case Fault::FullDisk:
        return "FullDisk";
    case Fault::FolderInTheWay:
        return "FolderInTheWay";
    case Fault::Pipe:
        return "Pipe";
    case Fault::UnwritableFolder:
        return "UnwritableFolder";
    }
    // Not reached for the four enumerators; it gives the function a value on the path after the
    // switch.
    return "";
}

class SafeFileFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(SafeFileFaults, OldFileStaysByteForByte) {
    const FaultCase& c = GetParam();
    TempDir dir;
    const std::string old = "[DEFAULT]\r\nLANGUAGE=049\r\n~OLD=kept\r\n";
    switch (c.F) {
    case Fault::FullDisk: {
        dir.Write("target", old);
        // The lambda answers with a code: 0 when the writer reported nothing, 3 when its error
        // carries the system's text for a file over the size limit, 4 for another reason. The old
        // content is put down beforehand, outside the limit.
        const int status = RunWithFileSizeLimit(4096, [&] {
            try {
                c.W->Write(dir.File("target"));
            } catch (const EInOutError& e) {
                return std::string(e.what()).find("too large") != std::string::npos ? 3 : 4;
            }
            return 0;
        });
        EXPECT_EQ(status, 3) << "no error, not the system's reason, or killed by a signal";
        EXPECT_EQ(dir.Read("target"), old);
        EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"target"});
        break;
    }
    case Fault::FolderInTheWay:
        fs::create_directory(dir.File("target").c_str());
        // The file inside shows that the folder survived with its content: had it been removed or
        // replaced, reading this back would fail.
        dir.Write("target/inside", old);
        EXPECT_THROW(c.W->Write(dir.File("target")), EInOutError);
        EXPECT_EQ(dir.Read("target/inside"), old);
        EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"target"});
        break;
    case Fault::Pipe:
        // An ASSERT, since without the pipe the path would be free and the writer would have
        // nothing to refuse. No reader is attached, so a blocking open for writing would hang the
        // test instead of failing it.
        ASSERT_EQ(::mkfifo(dir.File("target").c_str(), 0644), 0);
        // Refused at once: nothing opens the pipe, so nothing can block.
        EXPECT_THROW(c.W->Write(dir.File("target")), EInOutError);
        EXPECT_TRUE(fs::is_fifo(dir.File("target").c_str()));
        EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"target"});
        break;
    case Fault::UnwritableFolder:
        // A folder not even root can create files in.
        EXPECT_THROW(c.W->Write(FilePath("/proc/self/vornaxel-test.049")), EInOutError);
        break;
    }
}

// Three writers by four faults give 12 cases. The loop takes w by reference because its address is
// stored; the address of a loop copy would dangle.
std::vector<FaultCase> allFaults() {
    std::vector<FaultCase> cases;
    for (const Writer& w : kWriters)
        for (Fault f :
             {Fault::FullDisk, Fault::FolderInTheWay, Fault::Pipe, Fault::UnwritableFolder})
            cases.push_back({&w, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Writers, SafeFileFaults, testing::ValuesIn(allFaults()),
                         [](const auto& row) {
                             return std::string(row.param.W->Name) + faultName(row.param.F);
                         });

TEST(SafeFile, ReplacesKeepingPermissionsAndFollowsLinks) {
    TempDir dir;
    dir.Write("real.049", "old");
    // 0640 differs from the 0644 that new files usually get, so permissions lost in the
    // replacement would show.
    ASSERT_EQ(::chmod(dir.File("real.049").c_str(), 0640), 0);
    // The target is relative and resolves from the link's own folder. Renaming a new file onto the
    // link's path would turn the link into a regular file and leave real.049 with the old text.
    ASSERT_EQ(::symlink("real.049", dir.File("link.049").c_str()), 0);
    WriteWholeFile(dir.File("link.049"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.File("link.049").c_str()));
    EXPECT_EQ(dir.Read("real.049"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("real.049").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"link.049", "real.049"}));
}

TEST(SafeFile, ReadingRefusesPipesAndFoldersWithoutBlocking) {
    TempDir dir;
    // No writer holds this pipe, so a blocking open for reading would wait forever.
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
    fs::create_directory(dir.File("folder").c_str());
    try {
        ReadWholeFile(dir.File("pipe"));
        ADD_FAILURE() << "a pipe was read";
    } catch (const EFileError& e) {
        EXPECT_STREQ(e.what(), "Not a regular file");
    }
    EXPECT_THROW(ReadWholeFile(dir.File("folder")), EFileError);
    EXPECT_THROW(ReadWholeFile(dir.File("missing")), EFileError);
    TStringList lines;
    EXPECT_THROW(lines.LoadFromFile(dir.File("pipe")), EInOutError);
    EXPECT_THROW(TIniFile(dir.File("pipe")).ReadString("A", "B", ""), EInOutError);
    dir.Write("data", std::string(300000, 'x'));
    EXPECT_EQ(ReadWholeFile(dir.File("data")).size(), 300000u);
}

TEST(SafeFile, KeepIfNewKeepsPartialLinesOnlyWhereNoFileWas) {
    TempDir dir;
    {
        // The braces end the object's life before the folder is looked at, so the checks see what
        // remains after its destruction.
        TReplacement fresh(dir.File("new.dif"));
        fresh.Write("line 1\r\n");
        EXPECT_TRUE(fresh.KeepIfNew());
    }
    EXPECT_EQ(dir.Read("new.dif"), "line 1\r\n");
    {
        TReplacement over(dir.File("new.dif"));
        over.Write("other");
        EXPECT_FALSE(over.KeepIfNew());
    }
    EXPECT_EQ(dir.Read("new.dif"), "line 1\r\n");
    {
        // KeepIfNew is not called here, so the partial text has to vanish with the object.
        TReplacement dropped(dir.File("gone.dif"));
        dropped.Write("x");
    }
    EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"new.dif"});
}

} // namespace
