#include "XdgProgmanLink.h"

#include "Utf8.h"

#include "CodePage.h"
#include "DesktopEntry.h"
#include "ItemCommand.h"
#include "ProgmanCommand.h"
#include "SafeFile.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Base-directory values count only when they are absolute.
std::string absoluteEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = absoluteEnvironment("HOME");
    if (home.empty())
        if (const passwd* entry = ::getpwuid(::getuid());
            entry && entry->pw_dir && entry->pw_dir[0] == '/')
            home = entry->pw_dir;
    return home;
}

std::string hashText(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", hash);
    return digits;
}

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A file-name part of letters, digits and "_" (never "-", which separates the parts).
std::string slug(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (isAsciiAlnum(c))
            out.push_back(c);
        else if (!out.empty() && out.back() != '_')
            out.push_back('_');
        if (out.size() >= 40)
            break;
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out.empty() ? "item" : out;
}

// A group name as a file-name part; a name that had to be changed gets its hash, so that
// different names stay apart.
std::string groupId(const std::string& name) {
    std::string id;
    for (const char c : name)
        id.push_back(isAsciiAlnum(c) || c == '-' || c == '_' ? c : '_');
    return id == name ? id : id + "-" + hashText(name);
}

// The menu file that puts the entries of one category into a submenu of the applications menu.
std::string menuFileText(const std::string& fileStem, const std::string& category) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeDTD(
        QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">"));
    xml.writeStartElement(QStringLiteral("Menu"));
    xml.writeTextElement(QStringLiteral("Name"), QStringLiteral("Applications"));
    xml.writeStartElement(QStringLiteral("Menu"));
    xml.writeTextElement(QStringLiteral("Name"), QString::fromUtf8(fileStem));
    xml.writeTextElement(QStringLiteral("Directory"), QString::fromUtf8(fileStem + ".directory"));
    xml.writeStartElement(QStringLiteral("Include"));
    xml.writeTextElement(QStringLiteral("Category"), QString::fromUtf8(category));
    xml.writeEndElement(); // Include
    xml.writeEndElement(); // Menu
    xml.writeEndElement(); // Menu
    xml.writeEndDocument();
    return bytes.toStdString();
}

// Entries of the same command line under an older title ("<prefix><slug>-<hash>.desktop").
void removeOlderTitles(const std::string& folder, const std::string& prefix,
                       const std::string& suffix, const std::string& keep) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == keep || name.size() <= prefix.size() + suffix.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string middle =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (middle.find('-') == std::string::npos) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

std::string stemOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    return dot == 0 || dot == std::string::npos ? name : name.substr(0, dot);
}

// The program as it is found on disk: an absolute path to an executable file, or a name found
// on the PATH; empty when neither.
std::string programOnDisk(const std::string& program) {
    if (program.empty())
        return {};
    if (program.front() == '/')
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        auto end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/' &&
            ::access((folder + "/" + program).c_str(), X_OK) == 0)
            return program;
        start = end + 1;
    }
    return {};
}

} // namespace

std::string IconBeside(const std::string& program) {
    if (program.empty() || program.front() != '/')
        return {};
    const std::string stem = stemOf(program);
    const std::string folder = program.substr(0, program.find_last_of('/'));
    return FindProgramFile(folder + "/" + stem + ".png").empty()
               ? FindProgramFile(folder + "/" + stem + ".svg")
               : FindProgramFile(folder + "/" + stem + ".png");
}

bool TXdgProgmanLink::makeFolder(const std::string& path) const {
    std::error_code ec;
    // The folders that are made now, outermost first, so that they can be given to the owner.
    std::vector<std::string> made;
    for (fs::path p(path); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        made.insert(made.begin(), p.string());
        if (p == p.parent_path())
            break;
    }
    fs::create_directories(path, ec);
    if (!fs::is_directory(path, ec))
        return false;
    if (fixed_ && fixed_->OwnerUid >= 0)
        for (const auto& folder : made)
            (void)::chown(folder.c_str(), static_cast<uid_t>(fixed_->OwnerUid),
                          static_cast<gid_t>(fixed_->OwnerGid));
    return true;
}

// Through the safe write (a temporary file renamed over the name), so that readers never see
// half a file and a link at the name is replaced, never written through.
bool TXdgProgmanLink::writeFile(const std::string& path, const std::string& bytes) const {
    if (beforeWrite_ && !beforeWrite_(path))
        return false;
    try {
        TReplacement file{FilePath(path), TLinkRule::Replace};
        file.SetNewFileMode(0644);
        // A new entry lost to a crash costs nothing; one that replaces another is synced.
        file.SetSync(file.TargetExisted());
        file.Write(bytes);
        if (fixed_ && fixed_->OwnerUid >= 0)
            (void)::fchown(file.Descriptor(), static_cast<uid_t>(fixed_->OwnerUid),
                           static_cast<gid_t>(fixed_->OwnerGid));
        file.Commit();
    } catch (const EInOutError&) {
        return false;
    }
    return true;
}

void TXdgProgmanLink::remember(std::vector<std::string>& list, const std::string& path) {
    if (std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
}

TXdgProgmanLink::TXdgProgmanLink(std::string vendor) : vendor_(std::move(vendor)) {}

bool TXdgProgmanLink::OpenLink() {
    if (open_)
        return false;
    const std::string home = fixed_ ? std::string() : homeFolder();
    dataHome_ = fixed_ ? fixed_->DataHome : absoluteEnvironment("XDG_DATA_HOME");
    configHome_ = fixed_ ? fixed_->ConfigHome : absoluteEnvironment("XDG_CONFIG_HOME");
    if (dataHome_.empty() && !home.empty())
        dataHome_ = home + "/.local/share";
    if (configHome_.empty() && !home.empty())
        configHome_ = home + "/.config";
    if (dataHome_.empty() || configHome_.empty())
        return false;
    group_.reset();
    open_ = true;
    return true;
}

void TXdgProgmanLink::CloseLink() {
    open_ = false;
    group_.reset();
}

bool TXdgProgmanLink::ExecuteMacro(const std::string& Command, bool /*Wait*/) {
    // Desktop entries hold UTF-8 only; a name that is not UTF-8 cannot become an item.
    if (!open_ || !IsValidUtf8(Command))
        return false;
    // One call, one command: names and titles inside it are data, whatever they hold.
    const auto command = ParseProgmanCommand(Command);
    if (!command || !KnownProgmanCommand(*command))
        return false;
    if (SameName(command->Name, "CreateGroup"))
        return createGroup(GroupNameArgument(command->RawArguments));
    if (SameName(command->Name, "AddItem"))
        return addItem(command->RawArguments);
    // ShowGroup: groups are always shown in the menu; nothing to do.
    return true;
}

std::string TXdgProgmanLink::categoryOf(const Group& group) const {
    return "X-" + vendor_ + "-" + group.Id;
}

bool TXdgProgmanLink::createGroup(const std::string& name) {
    if (SameName(name, "Autostart")) {
        if (!makeFolder(configHome_ + "/autostart"))
            return false;
        group_ = Group{name, "Autostart", true};
        return true;
    }

    const Group group{name, groupId(name), false};
    const std::string fileStem = vendor_ + "-" + group.Id;
    const std::string directoryFolder = dataHome_ + "/desktop-directories";
    const std::string menuFolder = configHome_ + "/menus/applications-merged";
    const std::string directoryText =
        DesktopFileText({{"Version", "1.0"}, {"Type", "Directory"}, {"Name", name}});
    const std::string menuText = menuFileText(fileStem, categoryOf(group));
    if (!makeFolder(directoryFolder) || !makeFolder(menuFolder) ||
        !writeFile(directoryFolder + "/" + fileStem + ".directory", directoryText) ||
        !writeFile(menuFolder + "/" + fileStem + ".menu", menuText))
        return false;
    remember(written_.Groups, directoryFolder + "/" + fileStem + ".directory");
    remember(written_.Groups, menuFolder + "/" + fileStem + ".menu");
    group_ = group;
    return true;
}

bool TXdgProgmanLink::addItem(const std::string& rawArguments) {
    if (!group_)
        return false;
    const auto added = ResolveAddItem(rawArguments);
    if (!added)
        return false;
    const TItemCommand* item = &added->Command;
    std::string title = added->Title;
    if (title.empty())
        title = stemOf(item->Program);
    // Items are told apart by what they start, not by the text of their title.
    const std::string commandLine = ExecValue(item->Program, item->Arguments);

    TDesktopKeys keys{{"Version", "1.0"},
                      {"Type", "Application"},
                      {"Name", title},
                      {"Exec", ExecValue(item->Program, item->Arguments)}};
    if (const std::string tryExec = programOnDisk(item->Program); !tryExec.empty())
        keys.emplace_back("TryExec", tryExec);
    if (!item->WorkingDir.empty())
        keys.emplace_back("Path", item->WorkingDir);
    if (const std::string icon = IconBeside(item->Program); !icon.empty())
        keys.emplace_back("Icon", icon);
    keys.emplace_back("Terminal", "false");
    if (!group_->Autostart)
        keys.emplace_back("Categories", categoryOf(*group_) + ";");

    const std::string folder =
        group_->Autostart ? configHome_ + "/autostart" : dataHome_ + "/applications";
    const std::string prefix = vendor_ + "-" + group_->Id + "-";
    const std::string suffix = "-" + hashText(commandLine) + ".desktop";
    const std::string fileName = prefix + slug(title) + suffix;
    if (!makeFolder(folder) || !writeFile(folder + "/" + fileName, DesktopFileText(keys)))
        return false;
    removeOlderTitles(folder, prefix, suffix, fileName);
    remember(written_.Entries, folder + "/" + fileName);
    return true;
}
