/*
 * Turns whole tables into rows of strings for the tests and converts texts between code pages.
 * ReadTableFile opens a table read-only and hands it to ReadAllRows, which walks the records from
 * the first to the end. FromAnsi and ToAnsi run the same iconv loop in opposite directions, and
 * the remaining functions build or check the text forms of dates and numbers.
 */
#include "TableTestUtil.h"

#include "CodePage.h"
#include "StringList.h"
#include "SysUtils.h"
#include "Table.h"

#include <iconv.h>
#include <regex>
#include <stdexcept>

std::vector<std::vector<std::string>> ReadAllRows(TTable& table) {
    std::vector<std::vector<std::string>> rows;
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < table.FieldCount(); ++i)
            row.push_back(table.Fields(i).AnsiString()); // the tests' texts are CP1252
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::vector<std::string>> ReadTableFile(const std::string& path,
                                                    std::vector<std::string>* fieldNames) {
    TTable table;
    table.DatabaseName = ExtractFilePath(FilePath(path));
    table.TableName = FilePath(path);
    table.ReadOnly = true;
    table.Open();
    // The names are converted to CP1252, the form of the cell texts, and replace whatever the
    // caller's list held.
    if (fieldNames) {
        TStringList names;
        table.GetFieldNames(names);
        fieldNames->clear();
        for (const std::string& name : names.Lines())
            fieldNames->push_back(Utf8ToAnsi(name));
    }
    return ReadAllRows(table);
}

namespace {
std::string convert(const std::string& in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    std::string out(in.size() * 4 + 16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // Input that iconv refuses costs one byte and gives one "?", so the loop moves on; a
        // refused character of several bytes can give several "?".
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            *outPtr++ = '?';
            --outLeft;
            ++inPtr;
            --inLeft;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}
} // namespace

std::string FromAnsi(const std::string& ansi, const std::string& codePage) {
    return convert(ansi, codePage.c_str(), "CP1252");
}

std::string ToAnsi(const std::string& bytes, const std::string& codePage) {
    return convert(bytes, "CP1252", codePage.c_str());
}

// "20240131" gives "31.01.2024"; a text that is not eight characters long gives an empty string.
std::string DottedDate(const std::string& d) {
    if (d.size() != 8)
        return {};
    return d.substr(6, 2) + "." + d.substr(4, 2) + "." + d.substr(0, 4);
}

bool IsNumberForm(const std::string& text) {
    static const std::regex plain("-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?");
    static const std::regex scientific("-?[1-9](\\.[0-9]*[1-9])?e[-+][0-9]{2,3}");
    // A fraction may not end in 0, so "12.50" fails; "-0" fits the plain pattern and has to be
    // ruled out separately.
    return (std::regex_match(text, plain) && text != "-0") || std::regex_match(text, scientific);
}
