#pragma once
// The installation run's two low-level operations: copying one file and starting a program.
#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

// A program could not be started.
class EWinExecError : public Exception {
public:
    using Exception::Exception;
};

// Blocks of this size go through the copy loop: large, so a copy runs at the disk's speed.
inline constexpr std::size_t CopyBlockSize = 1 << 20;
// What ExecProgram returns when the program has started (any value of 32 or more means success).
inline constexpr std::uint16_t ExecStarted = 33;

// Copies SourceName to TargetName (full paths), replacing the target as a whole once the copy is
// complete (a link at the target is replaced, not followed). The copy gets the source's
// modification time (full resolution); a new target gets the source's permission bits (so that
// copied programs stay runnable) plus write permission for its owner; an existing target keeps
// its own. Either the copy succeeds, or an error box "Kopierfehler bei Datei " + SourceName with
// the system's reason on a second line has been shown and the program has ended (HaltProgram);
// a failed copy leaves no new file and an existing target unchanged.
void FileCopy(const FilePath& SourceName, const FilePath& TargetName);
// The box's first words in the installer's language (its "~FILE_COPY_ERROR"); German until set.
void SetCopyErrorText(const std::string& text);

// FileCopy without its box and program end: throws EFileError (errno in Error); a failed copy
// leaves no new file and an existing target unchanged.
void CopyFileOrThrow(const FilePath& SourceName, const FilePath& TargetName);

// What CopyFileHashed copied: its size and SHA-256 (lower-case hex).
struct TCopiedFile {
    std::uint64_t Size = 0;
    std::string Sha256;
};
// CopyFileOrThrow that hashes the blocks as they pass, so the copy is never read again.
// Without syncBeforeReplace a copy that replaces a file is not forced to the disk before the
// rename: for a caller that keeps the old file aside and syncs once at its end.
TCopiedFile CopyFileHashed(const FilePath& SourceName, const FilePath& TargetName,
                           bool syncBeforeReplace = true);

// Starts the program ProgramPath with Argument as its one argument (none when Argument is
// empty), without a shell and without waiting; the program inherits the current folder.
// A ProgramPath "X.exe" that exists only as "X" starts "X". Returns ExecStarted, or raises
// EWinExecError ("Fehler beim Programmstart") when the program does not exist or cannot run.
std::uint16_t ExecProgram(const FilePath& ProgramPath, const FilePath& Argument);

// Runs the program as ExecProgram starts it and waits for its end: its exit code (128 plus the
// signal number when a signal ended it). Raises EWinExecError when it cannot be started.
// whileRunning, when given, is called every few milliseconds until the program has ended (a
// window keeps itself painted with it). The program runs in a process group of its own: what
// it leaves running is ended with it, and a guard ends the group when the caller ends first
// (killed too), so that nothing it started writes on.
// With note.Fd given, the guard that ends the group after the caller's end appends
// note.Head, the time (seconds since the epoch) and a line feed to that file (a journal), so
// that what appears afterwards is known not to be the program's.
struct TGuardNote {
    int Fd = -1;
    std::string Head;
};
// cancelled, when given, is asked as often: once it answers true, the program's group is
// ended (the user pressed Cancel) and 128 + SIGKILL is returned when it has gone.
int RunProgramAndWait(const FilePath& ProgramPath, const FilePath& Argument,
                      const std::function<void()>& whileRunning = {}, const TGuardNote& note = {},
                      const std::function<bool()>& cancelled = {});

// The reads and writes of FileCopy's loop go through this interface; tests replace it to
// inject faults or to watch the blocks.
class IFileLowIo {
public:
    virtual ~IFileLowIo() = default;
    // As read(2) and write(2): bytes moved, or -1 with errno set.
    virtual ssize_t Read(int fd, void* buffer, std::size_t size) = 0;
    virtual ssize_t Write(int fd, const void* buffer, std::size_t size) = 0;
};

// The interface in use; never null (the system calls serve until another is installed).
IFileLowIo& FileLowIo();
// Installs an interface (not owned); nullptr goes back to the system calls.
void SetFileLowIo(IFileLowIo* io);
