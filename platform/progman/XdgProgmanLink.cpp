#include "XdgProgmanLink.h"

#include "Utf8.h"

#include "CodePage.h"
#include "DesktopEntry.h"
#include "ItemCommand.h"
#include "ProgmanCommand.h"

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

std::string xmlEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

bool makeFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

// Through a temporary file and a rename, so that readers never see half a file.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::string name = path + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(name.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(name.c_str());
    return ok;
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

} // namespace

TXdgProgmanLink::TXdgProgmanLink(std::string vendor) : vendor_(std::move(vendor)) {}

bool TXdgProgmanLink::OpenLink() {
    if (open_)
        return false;
    const std::string home = homeFolder();
    dataHome_ = absoluteEnvironment("XDG_DATA_HOME");
    configHome_ = absoluteEnvironment("XDG_CONFIG_HOME");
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
    const auto commands = ParseProgmanCommands(Command);
    if (!commands)
        return false;
    for (const auto& command : *commands)
        if (!KnownProgmanCommand(command))
            return false;
    for (const auto& command : *commands) {
        bool done = true;
        if (SameName(command.Name, "CreateGroup"))
            done = createGroup(ProgmanArguments(command.RawArguments));
        else if (SameName(command.Name, "AddItem"))
            done = addItem(command.RawArguments);
        // ShowGroup: groups are always shown in the menu; nothing to do.
        if (!done)
            return false;
    }
    return true;
}

std::string TXdgProgmanLink::categoryOf(const Group& group) const {
    return "X-" + vendor_ + "-" + group.Id;
}

bool TXdgProgmanLink::createGroup(const std::vector<std::string>& arguments) {
    const std::string name = arguments[0];
    if (SameName(arguments[0], "Autostart")) {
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
    const std::string menuText =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n"
        "  <Name>Applications</Name>\n"
        "  <Menu>\n"
        "    <Name>" +
        xmlEscape(fileStem) +
        "</Name>\n"
        "    <Directory>" +
        xmlEscape(fileStem) +
        ".directory</Directory>\n"
        "    <Include>\n"
        "      <Category>" +
        xmlEscape(categoryOf(group)) +
        "</Category>\n"
        "    </Include>\n"
        "  </Menu>\n"
        "</Menu>\n";
    if (!makeFolder(directoryFolder) || !makeFolder(menuFolder) ||
        !writeFile(directoryFolder + "/" + fileStem + ".directory", directoryText) ||
        !writeFile(menuFolder + "/" + fileStem + ".menu", menuText))
        return false;
    group_ = group;
    return true;
}

bool TXdgProgmanLink::addItem(const std::string& rawArguments) {
    if (!group_)
        return false;
    const auto arguments = ProgmanArguments(rawArguments, 2);
    const std::string commandLine = arguments[0];
    const auto item = ResolveItemCommand(commandLine);
    if (!item)
        return false;
    std::string title = arguments.size() > 1 ? arguments[1] : std::string();
    if (title.empty())
        title = stemOf(item->Program);

    TDesktopKeys keys{{"Version", "1.0"},
                      {"Type", "Application"},
                      {"Name", title},
                      {"Exec", ExecValue(item->Program, item->Arguments)}};
    if (!item->WorkingDir.empty())
        keys.emplace_back("Path", item->WorkingDir);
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
    return true;
}
