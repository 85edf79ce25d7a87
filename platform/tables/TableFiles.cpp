/*
 * Turns a folder and a table name into a path, finds companion files by base name, and builds the
 * reader that the extension calls for. ResolveTablePath settles the path, and OpenTableFile then
 * checks it and creates the reader. The reader gets the table's bytes and a callback that leads
 * back to FindSiblingFile for the files beside it.
 */
#include "TableFiles.h"

#include "ByteSource.h"
#include "DbfReader.h"
#include "ParadoxReader.h"
#include "SysUtils.h"
#include "TableReader.h"
#include "TableTypes.h"

#include <sys/stat.h>

namespace {

// Only A to Z change, so the other bytes of a non-ASCII name stay intact and the locale plays no
// part.
std::string lowerAscii(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

std::string upperAscii(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

TSiblingOpener siblingOpener(const FilePath& path) {
    // The lambda keeps its own copy of the path, so it can outlive the caller's.
    return [path](const std::string& extension) -> std::unique_ptr<TByteSource> {
        const FilePath sibling = FindSiblingFile(path, extension);
        if (sibling.empty())
            return nullptr;
        try {
            return std::make_unique<TFileSource>(sibling);
        } catch (const EDatabaseError&) {
            return nullptr; // unreadable counts as missing
        }
    };
}

} // namespace

FilePath ResolveTablePath(const FilePath& databaseName, const FilePath& tableName) {
    FilePath path = tableName;
    // A folder that does not exist is ignored, which leaves the bare name relative to the current
    // folder.
    if (!tableName.empty() && tableName.Bytes().find('/') == std::string::npos &&
        !databaseName.empty() && DirectoryExists(databaseName))
        path = JoinPath(databaseName, tableName);
    if (!path.empty() && ExtractFileExt(path).empty()) {
        for (const char* ext : {".db", ".dbf"}) {
            const FilePath found = FindSiblingFile(path, ext);
            if (!found.empty())
                return found;
        }
    }
    // When neither extension is found the path comes back without one, and OpenTableFile reports
    // the error.
    return path;
}

FilePath FindSiblingFile(const FilePath& tablePath, const std::string& extension) {
    const FilePath base = ChangeFileExt(tablePath, "");
    const std::string name = ExtractFileName(base).Bytes();
    return FindFileIgnoringCase(
        ExtractFilePath(base),
        {name + extension, name + lowerAscii(extension), name + upperAscii(extension)});
}

std::unique_ptr<TTableReader> OpenTableFile(const FilePath& path) {
    return OpenTableFile(path, TReadOptions{});
}

std::unique_ptr<TTableReader> OpenTableFile(const FilePath& path, const TReadOptions& options) {
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw EDatabaseError("This is a folder, not a table file.");
    // This has to come before the file is opened: opening a FIFO for reading would wait for a
    // writer.
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw EDatabaseError("This is no regular file (a FIFO or device), not a table file.");
    if (!FileExists(path))
        throw EDatabaseError("Table does not exist.");
    const std::string ext = lowerAscii(ExtractFileExt(path));
    TReadOptions named = options;
    named.Table = path;
    if (ext == ".dbf")
        return std::make_unique<TDbfReader>(std::make_unique<TFileSource>(path),
                                            siblingOpener(path), named);
    if (ext == ".db")
        return std::make_unique<TParadoxReader>(std::make_unique<TFileSource>(path),
                                                siblingOpener(path), options);
    throw EDatabaseError("Unknown table type \"" + ExtractFileExt(path) +
                         "\": only dBASE (.dbf) and Paradox (.db) tables can be read.");
}
