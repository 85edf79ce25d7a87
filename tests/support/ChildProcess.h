#pragma once
// Starting a program as a child process for tests and benchmarks: its arguments as given (no
// shell), its output into files.
#include <string>
#include <sys/types.h>
#include <vector>

struct TChildOptions {
    // Files for the standard output and error (created or emptied); empty: the caller's own.
    std::string Stdout = "/dev/null";
    std::string Stderr;
    // The folder it runs in; empty: the caller's.
    std::string Folder;
    // argv[0] looked up in PATH rather than taken as a path.
    bool SearchPath = false;
};

// Starts argv[0] with argv; its process id, or -1 when it could not be started.
pid_t StartChild(const std::vector<std::string>& argv, const TChildOptions& options = {});

// Waits for a started child; its exit code, or -1 when it did not exit by itself (or pid is -1).
int WaitChild(pid_t pid);

// StartChild then WaitChild.
int RunChild(const std::vector<std::string>& argv, const TChildOptions& options = {});
