#pragma once
// Reading and replacing whole files so that nothing the user had is lost: a file is replaced
// by writing a temporary file in the same folder, flushing and syncing it, giving it the old
// file's permissions and renaming it over the target. Any failure removes the temporary file
// and leaves the target as it was. Files that are not regular (pipes, devices, folders) are
// refused at once, without blocking.
#include "FilePath.h"
#include "SysUtils.h"

#include <string>
#include <string_view>

// Thrown with the system's reason (CP1252) and the errno value.
class EFileError : public EInOutError {
public:
    EFileError(const std::string& reason, int error) : EInOutError(reason), Error(error) {}
    int Error;
};

enum class TFileState { Missing, Regular, NotRegular };
// What is under the name (links followed), without opening it.
TFileState FileStateOf(const FilePath& path);

// The whole content of a regular file. Throws EFileError when it is missing, not a regular
// file (ENODEV is reported for pipes and devices, EISDIR for folders) or unreadable.
std::string ReadWholeFile(const FilePath& path);

enum class TLinkRule {
    // A link at the target is followed: the file it points to is replaced (documents).
    Follow,
    // A link at the target is itself replaced by the new file (installed files).
    Replace,
};

// A replacement in progress: write, then Commit. Destroyed without Commit (or after a failed
// write) it removes its temporary file.
class TReplacement {
public:
    // Creates the temporary file; throws EFileError when the target is not a regular file or
    // its folder cannot be written.
    explicit TReplacement(const FilePath& target, TLinkRule links = TLinkRule::Follow);
    ~TReplacement();
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    // Appends bytes; throws EFileError (what was written stays for KeepIfNew).
    void Write(std::string_view bytes);
    // Syncs and renames over the target; throws EFileError and removes the temporary file.
    void Commit();
    // Permission bits for the file when no regular file was there (else it keeps the old file's).
    void SetNewFileMode(unsigned mode) { newMode_ = mode; }
    // Commit syncs the file to the disk before the rename (the default). Off, a crash may leave
    // the new name empty; worth it only where no earlier file is at stake.
    void SetSync(bool sync) { sync_ = sync; }
    // Keeps what was written under the target name only when no file was there before; a file
    // that existed stays as it was. Returns true when the partial file was kept. Never throws.
    bool KeepIfNew() noexcept;

    // The file that will be replaced (a followed link resolved).
    const FilePath& Target() const { return target_; }
    bool TargetExisted() const { return existed_; }
    int Descriptor() const { return fd_; }

private:
    void discard() noexcept;

    FilePath target_;
    FilePath temp_;
    int fd_ = -1;
    bool existed_ = false;
    unsigned mode_ = 0;
    int newMode_ = -1;
    bool sync_ = true;
    bool hasOwner_ = false;
    unsigned owner_ = 0;
    unsigned group_ = 0;
};

// Replaces the whole content of target with bytes (see TReplacement).
void WriteWholeFile(const FilePath& target, std::string_view bytes,
                    TLinkRule links = TLinkRule::Follow);
