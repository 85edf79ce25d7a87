#include "ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// 1970-01-01 as an ordinal day.
constexpr std::int64_t kUnixEpochOrdinal = 719163;

void appendTwo(std::string& out, int v) {
    out.push_back(static_cast<char>('0' + v / 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Civil date of a day count since 1970-01-01 (the well-known era-based algorithm).
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// Strips leading zeros of the integer digits and trailing zeros of the fraction, then appends.
void appendNormalised(std::string& out, bool negative, const char* intDigits, std::size_t intLen,
                      const char* fracDigits, std::size_t fracLen) {
    while (intLen > 0 && *intDigits == '0') {
        ++intDigits;
        --intLen;
    }
    while (fracLen > 0 && fracDigits[fracLen - 1] == '0')
        --fracLen;
    if (negative && (intLen > 0 || fracLen > 0))
        out.push_back('-');
    if (intLen == 0)
        out.push_back('0');
    else
        out.append(intDigits, intLen);
    if (fracLen > 0) {
        out.push_back('.');
        out.append(fracDigits, fracLen);
    }
}

} // namespace

bool IsValidDate(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const int days = month == 2 && isLeap(year) ? 29 : kDays[month - 1];
    return day <= days;
}

bool CivilFromOrdinal(std::int64_t ordinal, int& year, int& month, int& day) {
    // 01.01.0001 to 31.12.9999
    if (ordinal < 1 || ordinal > 3652059)
        return false;
    civilFromDays(ordinal - kUnixEpochOrdinal, year, month, day);
    return true;
}

void AppendDate(std::string& out, int year, int month, int day) {
    if (!IsValidDate(year, month, day))
        return;
    appendTwo(out, day);
    out.push_back('.');
    appendTwo(out, month);
    out.push_back('.');
    appendTwo(out, year / 100);
    appendTwo(out, year % 100);
}

void AppendOrdinalDate(std::string& out, std::int64_t ordinal) {
    int y = 0, m = 0, d = 0;
    if (CivilFromOrdinal(ordinal, y, m, d))
        AppendDate(out, y, m, d);
}

void AppendTime(std::string& out, std::int64_t msOfDay) {
    if (msOfDay < 0 || msOfDay >= 86400000)
        return;
    const auto seconds = static_cast<int>(msOfDay / 1000);
    appendTwo(out, seconds / 3600);
    out.push_back(':');
    appendTwo(out, seconds / 60 % 60);
    out.push_back(':');
    appendTwo(out, seconds % 60);
}

void AppendTimestamp(std::string& out, double msSinceDayZero) {
    if (!std::isfinite(msSinceDayZero) || msSinceDayZero < 86400000.0 ||
        msSinceDayZero >= 3652060.0 * 86400000.0)
        return;
    // Whole milliseconds; a stored value a hair below a day boundary belongs to that boundary.
    const auto ms = static_cast<std::int64_t>(std::llround(msSinceDayZero));
    const std::size_t start = out.size();
    AppendOrdinalDate(out, ms / 86400000);
    if (out.size() == start)
        return;
    out.push_back(' ');
    AppendTime(out, ms % 86400000);
}

void AppendInteger(std::string& out, std::int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void AppendFloat(std::string& out, double value) {
    if (!std::isfinite(value))
        return;
    if (value == 0.0) {
        out.push_back('0');
        return;
    }
    const double magnitude = std::fabs(value);
    const auto format = magnitude >= 1e-6 && magnitude < 1e15 ? std::chars_format::fixed
                                                              : std::chars_format::scientific;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, format);
    out.append(buf, r.ptr);
}

void AppendScaled(std::string& out, std::int64_t value, int scale) {
    const bool negative = value < 0;
    // Digits of the magnitude without overflow for INT64_MIN.
    char digits[24];
    const auto magnitude =
        negative ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
    auto r = std::to_chars(digits, digits + sizeof digits, magnitude);
    std::size_t len = static_cast<std::size_t>(r.ptr - digits);
    char padded[48];
    std::size_t total = len;
    const char* p = digits;
    if (scale > 0 && len <= static_cast<std::size_t>(scale)) {
        const std::size_t zeros = static_cast<std::size_t>(scale) + 1 - len;
        std::memset(padded, '0', zeros);
        std::memcpy(padded + zeros, digits, len);
        total = zeros + len;
        p = padded;
    }
    const std::size_t intLen = scale > 0 ? total - static_cast<std::size_t>(scale) : total;
    appendNormalised(out, negative, p, intLen, p + intLen, total - intLen);
}

bool AppendDecimalText(std::string& out, const char* text, std::size_t n) {
    std::size_t b = 0, e = n;
    while (b < e && (text[b] == ' ' || text[b] == '\0'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0'))
        --e;
    if (b == e)
        return true;
    bool allStars = true;
    for (std::size_t i = b; i < e; ++i)
        allStars = allStars && text[i] == '*';
    if (allStars)
        return true; // dBASE's mark of a value too wide for its field, and shapelib's empty value

    std::size_t i = b;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t intStart = i;
    while (i < e && text[i] >= '0' && text[i] <= '9')
        ++i;
    const std::size_t intLen = i - intStart;
    std::size_t fracStart = i, fracLen = 0;
    if (i < e && text[i] == '.') {
        fracStart = ++i;
        while (i < e && text[i] >= '0' && text[i] <= '9')
            ++i;
        fracLen = i - fracStart;
    }
    if (intLen + fracLen == 0) {
        out.append(text + b, e - b);
        return false;
    }
    if (i == e) {
        appendNormalised(out, negative, text + intStart, intLen, text + fracStart, fracLen);
        return true;
    }
    if (text[i] == 'e' || text[i] == 'E') {
        // Exponent notation (dBASE F fields): through the double form.
        std::string copy(text + b, e - b);
        if (copy[0] == '+')
            copy.erase(0, 1);
        double value = 0;
        const auto r = std::from_chars(copy.data(), copy.data() + copy.size(), value);
        if (r.ec == std::errc() && r.ptr == copy.data() + copy.size()) {
            AppendFloat(out, value);
            return true;
        }
    }
    out.append(text + b, e - b);
    return false;
}

void AppendBoolean(std::string& out, bool value) {
    out += value ? "True" : "False";
}
