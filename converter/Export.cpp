#include "Export.h"

#include "CodePage.h"
#include "SysUtils.h"
#include "Table.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kWriteBuffer = 1 << 16;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters from..to (1-based, inclusive) of text, as far as it has them.
std::string chars(const std::string& text, size_t from, size_t to) {
    if (from > text.size())
        return {};
    return text.substr(from - 1, std::min(to, text.size()) - from + 1);
}

// "05.01.03": two digits after the second separator and nothing more.
bool hasTwoDigitYear(const std::string& d) {
    return d.size() == 8 && isDigit(d[6]) && isDigit(d[7]) && !isDigit(d[5]);
}

} // namespace

std::string ExportDate(const std::string& dateText) {
    const std::string& d = dateText;
    std::string out = chars(d, 1, 2) + "." + chars(d, 4, 5) + ".";
    if (d.size() == 10)
        out += chars(d, 7, 10);
    else if (hasTwoDigitYear(d))
        out += (d[6] < '3' ? "20" : "19") + chars(d, 7, 8);
    else
        out += "19" + chars(d, 7, 8);
    return out;
}

std::string ConvertToOem(const std::string& text) {
    return AnsiToOem(text);
}

std::string ExportText(const std::string& first, const std::string* second, bool ansi) {
    std::string text = ansi ? first : ConvertToOem(first);
    if (second) {
        text += ' ';
        text += ansi ? *second : ConvertToOem(*second);
    }
    return text;
}

std::string ExportLine(const std::string& dateText, bool yearly, const std::string& text) {
    std::string line;
    line.reserve(dateText.size() + text.size() + 16);
    line += '"';
    line += ExportDate(dateText);
    line += yearly ? "\",\"J\",\"" : "\",\"\",\"";
    line += text;
    line += "\"\r\n";
    return line;
}

std::string DifFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find('.', nameStart);
    if (dot == std::string::npos)
        return path + ".dif";
    return path.substr(0, dot + 1) + "dif";
}

TExportFile::TExportFile(const std::string& fileName) : fileName_(fileName) {
    file_ = std::fopen(NativePath(fileName).c_str(), "wb");
    if (!file_)
        fail("cannot create");
    buffer_.resize(kWriteBuffer);
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

TExportFile::~TExportFile() {
    if (file_)
        std::fclose(file_);
}

void TExportFile::Write(const std::string& bytes) {
    if (!file_)
        throw EInOutError("The export file " + fileName_ + " is closed.");
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        fail("cannot write");
}

void TExportFile::Close() {
    if (!file_)
        return;
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0)
        fail("cannot write");
}

void TExportFile::fail(const char* what) const {
    const int error = errno;
    throw EInOutError(std::string(what) + " the export file " + fileName_ + ": " +
                      std::strerror(error));
}

long long ExportTable(TTable& table, const TExportOptions& options, const std::string& fileName) {
    if (options.Columns.size() < 2 || options.Columns.size() > 3)
        throw Exception("An export needs a date column and one or two text columns.");
    TExportFile out(fileName);
    table.First();
    TField& date = table.FieldByName(options.Columns[0]);
    TField& text = table.FieldByName(options.Columns[1]);
    TField* second = options.Columns.size() == 3 ? &table.FieldByName(options.Columns[2]) : nullptr;
    long long lines = 0;
    while (!table.Eof()) {
        const std::string secondText = second ? second->AsString() : std::string();
        out.Write(
            ExportLine(date.AsString(), options.Yearly,
                       ExportText(text.AsString(), second ? &secondText : nullptr, options.Ansi)));
        ++lines;
        table.Next();
    }
    out.Close();
    return lines;
}
