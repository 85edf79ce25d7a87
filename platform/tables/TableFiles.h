#pragma once
// Finding a table's files on disk and choosing its reader by the file's extension.
#include "FilePath.h"

#include <memory>
#include <string>

class TTableReader;
struct TReadOptions;

// The table file named by a database folder and a table name: a bare name is looked up in the
// folder, a name with a folder part (absolute or relative to the current folder) is taken as it
// is; a name without extension gets ".db" or ".dbf", whichever exists (".db" first).
FilePath ResolveTablePath(const FilePath& databaseName, const FilePath& tableName);
// The file beside the table with the same base name and the given extension (".dbt"), matched
// without regard to case as on the systems these tables come from; empty when there is none.
FilePath FindSiblingFile(const FilePath& tablePath, const std::string& extension);
// Opens a dBASE (".dbf") or Paradox (".db") table, read as options say; throws EDatabaseError
// otherwise (a folder or FIFO has its own message).
std::unique_ptr<TTableReader> OpenTableFile(const FilePath& path, const TReadOptions& options);
std::unique_ptr<TTableReader> OpenTableFile(const FilePath& path);
