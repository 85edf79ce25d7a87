/*
 * Spawns a program with optional redirections and folder, then waits for its exit code. Each
 * failure becomes -1, which WaitChild accepts as a pid, so the two calls chain without a check
 * between them.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

pid_t StartChild(const std::vector<std::string>& argv, const TChildOptions& options) {
    if (argv.empty())
        return -1;
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    // The pointers lead into args, which must stay alive and unchanged until the spawn call
    // returns.
    for (auto& a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC;
    if (!options.Stdout.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.Stdout.c_str(), kFlags, 0600);
    if (!options.Stderr.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.Stderr.c_str(), kFlags, 0600);
    // Actions run in the order added, so relative output files are opened in the caller's folder
    // before the change.
    if (!options.Folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.Folder.c_str());
    pid_t pid = 0;
    const int started = options.SearchPath
                            ? posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ)
                            : posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

int WaitChild(pid_t pid) {
    if (pid < 0)
        return -1;
    int status = 0;
    // A signal can interrupt the wait while the child still runs; just that case is retried.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunChild(const std::vector<std::string>& argv, const TChildOptions& options) {
    return WaitChild(StartChild(argv, options));
}
