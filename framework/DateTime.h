#pragma once
// Dates as days counted from 30 December 1899 (a double; the fraction would be the
// time of day), and their text in the user's short date format.
#include <string>

using TDateTime = double;

// EConvertError for a date that does not exist.
TDateTime EncodeDate(int year, int month, int day);
// True for the days of the years 1 to 9999, the dates EncodeDate makes; false for
// NaN, infinities and everything beyond (a stored double may hold any 8 bytes).
bool IsDateInRange(TDateTime date);
// A date out of that range decodes as year, month and day 0.
void DecodeDate(TDateTime date, int& year, int& month, int& day);

// Today in local time, without a time of day.
TDateTime Date();

// The user's short date format as a pattern (yyyy, yy, mm, m, dd, d; text in
// double quotes is literal), from the date format of the LC_TIME locale; yyyy/mm/dd
// under the C locale or when the locale's format cannot be expressed.
std::string ShortDateFormat();
// The pattern of a strftime date format ("%d/%m/%Y" gives "dd/mm/yyyy"), or the
// fallback yyyy/mm/dd.
std::string DateFormatFromStrftime(const std::string& format);

// A date out of range gives the empty text.
std::string FormatDate(const std::string& pattern, TDateTime date);
// The date in the user's short date format.
std::string DateToStr(TDateTime date);
