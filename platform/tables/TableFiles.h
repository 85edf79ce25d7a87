#pragma once
// Finding a table's files on disk and choosing its reader by the file's extension.
#include <memory>
#include <string>

class TTableReader;

// The table file named by a database folder and a table name (full path, or a name in the
// folder); a name without extension gets ".db" or ".dbf", whichever exists (".db" first).
std::string ResolveTablePath(const std::string& databaseName, const std::string& tableName);
// The file beside the table with the same base name and the given extension (".dbt"), matched
// without regard to case as on the systems these tables come from; empty when there is none.
std::string FindSiblingFile(const std::string& tablePath, const std::string& extension);
// Opens a dBASE (".dbf") or Paradox (".db") table; throws EDatabaseError otherwise.
std::unique_ptr<TTableReader> OpenTableFile(const std::string& path);
