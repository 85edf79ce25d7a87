/*
 * Turns field values (dates, times, integers, floating-point numbers, scaled integers and numbers
 * stored as text) into text appended to the caller's string. Day counts go through
 * CivilFromOrdinal to a civil date and on to AppendDate; AppendTimestamp adds the AppendTime form
 * behind that. Scaled integers and plain decimal text both end in appendNormalised, which gives
 * equal numbers one spelling, while text with an exponent goes through a double and AppendFloat.
 * No state is kept between calls.
 */
#include "ValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// 1970-01-01 as an ordinal day.
constexpr std::int64_t kUnixEpochOrdinal = 719163;

// Civil date of a day count since 1970-01-01 (the well-known era-based algorithm).
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    // Moves day 0 to 1 March of year 0, so that a year runs from March to February and its leap
    // day comes last. For 01.01.2000 z comes in as 10957 and becomes 730425, which gives era 4,
    // doe 146037, yoe 399 and doy 306.
    z += 719468;
    // Integer division truncates towards zero; the offset makes a negative z round down instead,
    // so that doe stays within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term keeps the final day of an era
    // in year 399: doe 146096 gives 145999 / 365, not 146000 / 365.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Every five months from March on have 153 days, and mp 0 is March. With doy 306, mp is 10, d
    // is 1 and m is 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February still count to the March-based year before, hence the added one: 399 +
    // 1600 + 1 is 2000.
    year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// Strips leading zeros of the integer digits and trailing zeros of the fraction, then appends in
// one go (this runs for every number of every record).
void appendNormalised(std::string& out, bool negative, const char* intDigits, std::size_t intLen,
                      const char* fracDigits, std::size_t fracLen) {
    while (intLen > 0 && *intDigits == '0') {
        ++intDigits;
        --intLen;
    }
    while (fracLen > 0 && fracDigits[fracLen - 1] == '0')
        --fracLen;
    // A value whose digits were all zeros loses its minus, so "-0.00" becomes "0".
    const bool sign = negative && (intLen > 0 || fracLen > 0);
    // The exact length: a lone "0" stands in for missing integer digits, and the point is counted
    // only with a fraction. "007" and "500" give 3, for "7.5".
    const std::size_t total =
        (sign ? 1 : 0) + (intLen > 0 ? intLen : 1) + (fracLen > 0 ? fracLen + 1 : 0);
    const std::size_t at = out.size();
    out.resize(at + total);
    // Taken after the resize, which may move the buffer. For the same reason the digits passed in
    // must not lie inside out.
    char* d = out.data() + at;
    if (sign)
        *d++ = '-';
    if (intLen > 0) {
        std::memcpy(d, intDigits, intLen);
        d += intLen;
    } else {
        *d++ = '0';
    }
    if (fracLen > 0) {
        *d++ = '.';
        std::memcpy(d, fracDigits, fracLen);
    }
}

} // namespace

bool CivilFromOrdinal(std::int64_t ordinal, int& year, int& month, int& day) {
    // 01.01.0001 to 31.12.9999
    if (ordinal < 1 || ordinal > 3652059)
        return false;
    // Reached only for a valid ordinal; on false the three results keep what the caller had in
    // them.
    civilFromDays(ordinal - kUnixEpochOrdinal, year, month, day);
    return true;
}

void AppendDate(std::string& out, int year, int month, int day) {
    if (!IsValidDate(year, month, day))
        return;
    // The check above limits the year to four digits and day and month to two, so each position is
    // a single digit; year 987 is written "0987".
    const char text[10] = {static_cast<char>('0' + day / 10),
                           static_cast<char>('0' + day % 10),
                           '.',
                           static_cast<char>('0' + month / 10),
                           static_cast<char>('0' + month % 10),
                           '.',
                           static_cast<char>('0' + year / 1000),
                           static_cast<char>('0' + year / 100 % 10),
                           static_cast<char>('0' + year / 10 % 10),
                           static_cast<char>('0' + year % 10)};
    out.append(text, sizeof text);
}

void AppendOrdinalDate(std::string& out, std::int64_t ordinal) {
    int y = 0, m = 0, d = 0;
    if (CivilFromOrdinal(ordinal, y, m, d))
        AppendDate(out, y, m, d);
}

void AppendTime(std::string& out, std::int64_t msOfDay) {
    // The end of the day is excluded, so 86400000 gives nothing rather than "24:00:00".
    if (msOfDay < 0 || msOfDay >= 86400000)
        return;
    // 45296789 ms becomes 45296 seconds, written "12:34:56".
    const auto seconds = static_cast<int>(msOfDay / 1000);
    const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const char text[8] = {static_cast<char>('0' + h / 10), static_cast<char>('0' + h % 10), ':',
                          static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), ':',
                          static_cast<char>('0' + s / 10), static_cast<char>('0' + s % 10)};
    out.append(text, sizeof text);
}

void AppendTimestamp(std::string& out, double msSinceDayZero) {
    // Keeps NaN, infinities and huge values away from llround, whose result would be unspecified
    // for them.
    if (!std::isfinite(msSinceDayZero) || msSinceDayZero < 86400000.0 ||
        msSinceDayZero >= 3652060.0 * 86400000.0)
        return;
    // Whole milliseconds; a stored value a hair below a day boundary belongs to that boundary.
    const auto ms = static_cast<std::int64_t>(std::llround(msSinceDayZero));
    // Rounding can still lift a value just below the upper limit to day 3652060, which has no
    // date. The unchanged length shows that, and no time is written on its own. In the normal case
    // 172799999.9 rounds to 172800000 and gives "02.01.0001 00:00:00".
    const std::size_t start = out.size();
    AppendOrdinalDate(out, ms / 86400000);
    if (out.size() == start)
        return;
    out.push_back(' ');
    AppendTime(out, ms % 86400000);
}

void AppendInteger(std::string& out, std::int64_t value) {
    // The longest value, INT64_MIN, takes 20 characters. to_chars writes no terminator, so r.ptr
    // marks the end.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void AppendFloat(std::string& out, double value) {
    if (!std::isfinite(value))
        return;
    // Also catches -0.0, which to_chars would write with a minus; a zero would otherwise fall
    // below 1e-6 and get an exponent.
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
    // Adding one before negating keeps INT64_MIN in range; the one comes back in unsigned
    // arithmetic, giving 9223372036854775808.
    const auto magnitude =
        negative ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
    auto r = std::to_chars(digits, digits + sizeof digits, magnitude);
    std::size_t len = static_cast<std::size_t>(r.ptr - digits);
    char padded[48];
    std::size_t total = len;
    const char* p = digits;
    // Too few digits for the scale: pads in front until one integer digit is left. Value 5 with
    // scale 3 becomes "0005", split into "0" and "005", and ends as "0.005".
    if (scale > 0 && len <= static_cast<std::size_t>(scale)) {
        const std::size_t zeros = static_cast<std::size_t>(scale) + 1 - len;
        std::memset(padded, '0', zeros);
        std::memcpy(padded + zeros, digits, len);
        total = zeros + len;
        p = padded;
    }
    // Value -1250 with scale 2 splits "1250" into "12" and "50", which gives "-12.5".
    const std::size_t intLen = scale > 0 ? total - static_cast<std::size_t>(scale) : total;
    appendNormalised(out, negative, p, intLen, p + intLen, total - intLen);
}

bool AppendDecimalText(std::string& out, const char* text, std::size_t n) {
    // Zero bytes count as padding like spaces, at both ends.
    std::size_t b = 0, e = n;
    while (b < e && (text[b] == ' ' || text[b] == '\0'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\0'))
        --e;
    if (b == e)
        return true;

    // The usual case first: sign, digits, point, digits.
    const char* p = text + b;
    const char* end = text + e;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* intStart = p;
    while (p < end && *p >= '0' && *p <= '9')
        ++p;
    const char* intEnd = p;
    const char* fracStart = p;
    if (p < end && *p == '.') {
        fracStart = ++p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
    }
    // One digit on either side of the point is enough: ".5" and "5." are numbers, "." and "-" are
    // not.
    const bool digits = intEnd > intStart || p > fracStart;
    if (p == end && digits) {
        appendNormalised(out, negative, intStart, static_cast<std::size_t>(intEnd - intStart),
                         fracStart, static_cast<std::size_t>(p - fracStart));
        return true;
    }

    if (std::all_of(text + b, end, [](char c) { return c == '*'; }))
        return true; // dBASE's mark of a value too wide for its field, and shapelib's empty value
    if (digits && p < end && (*p == 'e' || *p == 'E')) {
        // Exponent notation (dBASE F fields): through the double form.
        std::string copy(text + b, e - b);
        // from_chars accepts a leading minus but no plus.
        if (copy[0] == '+')
            copy.erase(0, 1);
        double value = 0;
        const auto r = std::from_chars(copy.data(), copy.data() + copy.size(), value);
        // The whole text must be used up: "1.5E" reads as 1.5 with the "E" left over and is
        // therefore no number. One out of a double's range, such as "1e999", fails here too.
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
