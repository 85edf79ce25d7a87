#pragma once
// The text forms of field values, one form per kind of value whatever the table format.
// Each Append* function appends to out; an invalid value appends nothing (an empty value).
#include <cstddef>
#include <cstdint>
#include <string>

// Days since 31.12.0000 of the proleptic Gregorian calendar: 1 is 01.01.0001. Paradox dates and
// the day part of Paradox and dBASE 7 timestamps count this way.
bool CivilFromOrdinal(std::int64_t ordinal, int& year, int& month, int& day);
// Julian day number (2451545 is 01.01.2000) to the ordinal above.
constexpr std::int64_t OrdinalFromJulianDay(std::int64_t julianDay) {
    return julianDay - 1721425;
}
// A date of the years 1 to 9999 (inline: the dBASE date fields are checked per record).
constexpr bool IsValidDate(int year, int month, int day) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

// "dd.mm.yyyy"; years outside 1..9999 and impossible dates give nothing.
void AppendDate(std::string& out, int year, int month, int day);
void AppendOrdinalDate(std::string& out, std::int64_t ordinal);
// "hh:mm:ss" of the milliseconds since midnight (fractions of a second are dropped).
void AppendTime(std::string& out, std::int64_t msOfDay);
// "dd.mm.yyyy hh:mm:ss" of the milliseconds since 31.12.0000 00:00.
void AppendTimestamp(std::string& out, double msSinceDayZero);
void AppendInteger(std::string& out, std::int64_t value);
// A binary floating-point number: the shortest decimal that reads back as the same double,
// with "." as decimal point, plain notation from 1e-6 to below 1e15 and "1.5e+20" outside;
// NaN and infinities give nothing.
void AppendFloat(std::string& out, double value);
// value / 10^scale exactly, trailing zeros of the fraction dropped ("12.5", "-3").
void AppendScaled(std::string& out, std::int64_t value, int scale);
// A number stored as text ("  12.50", "-.5", "1.5E3"): normalised to the same form as above
// ("12.5", "-0.5", "1500"). Blank or "*" filled text gives nothing; text that is no number is
// handed on with its blanks trimmed. Returns false when the text is no number.
bool AppendDecimalText(std::string& out, const char* text, std::size_t n);
// "True" or "False".
void AppendBoolean(std::string& out, bool value);
