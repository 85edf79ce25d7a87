#pragma once
// Small helpers of the table tests: whole tables as text, and code page conversions done by
// iconv directly (independent of the readers' own conversion).
#include <string>
#include <vector>

class TTable;

// Every record from the first on: one row of AsString values per record, in field order.
std::vector<std::vector<std::string>> ReadAllRows(TTable& table); // texts in CP1252
// Opens the table file at path (DatabaseName its folder, TableName the full path, as the
// converter does) and reads it.
std::vector<std::vector<std::string>> ReadTableFile(const std::string& path,
                                                    std::vector<std::string>* fieldNames = nullptr);
// CP1252 text in another code page (iconv name), and back.
std::string FromAnsi(const std::string& ansi, const std::string& codePage);
std::string ToAnsi(const std::string& bytes, const std::string& codePage);
// "dd.mm.yyyy" from "YYYYMMDD".
std::string DottedDate(const std::string& yyyymmdd);
// Whether text has the documented number form: "-12.5", "0", "1.5e+20".
bool IsNumberForm(const std::string& text);
