/*
 * Finds out whom a root run works for and gives paths in that person's home to them. The answer is
 * kept in current(), set by the first SudoOwner call or by SetSudoOwner, and HandOverToUser reads
 * it from there.
 */
#include "SudoOwner.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace {

// An empty optional means not looked up yet; an owner with an empty Home means nobody, and that
// answer is kept too.
std::optional<TSudoOwner>& current() {
    static std::optional<TSudoOwner> owner;
    return owner;
}

TSudoOwner fromEnvironment() {
    const char* user = std::getenv("SUDO_USER");
    if (::geteuid() != 0 || !user || !*user || std::strcmp(user, "root") == 0)
        return {};
    const passwd* entry = ::getpwnam(user);
    if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/' || entry->pw_uid == 0)
        return {};
    std::string home = entry->pw_dir;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return {home, static_cast<int>(entry->pw_uid), static_cast<int>(entry->pw_gid)};
}

} // namespace

const TSudoOwner& SudoOwner() {
    if (!current())
        current() = fromEnvironment();
    return *current();
}

void SetSudoOwner(const TSudoOwner& owner) {
    current() = owner;
}

void HandOverToUser(const FilePath& path) {
    const TSudoOwner& owner = SudoOwner();
    const std::string& bytes = path.Bytes();
    // The added "/" keeps /home/ab from counting as inside /home/a.
    if (owner.Home.empty() || owner.Home == "/" ||
        (bytes != owner.Home && bytes.rfind(owner.Home + "/", 0) != 0))
        return;
    // Nothing to do where it fails (a file system without owners): the run goes on.
    (void)::lchown(path.c_str(), static_cast<uid_t>(owner.Uid), static_cast<gid_t>(owner.Gid));
}
