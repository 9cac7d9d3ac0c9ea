// Date and time functions over date serials (DateMath.h), in the local time zone and the
// en-US calendar names.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "vbscript/builtins/DateMath.h"
#include "vbscript/builtins/Library.h"

namespace kestrune::vbscript::lib {
namespace {

// Indexed from 0, so month m is at m - 1. The short form is cut from the first three letters.
constexpr std::string_view kMonthNames[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
// Sunday comes first because weekday number 1 is Sunday; lookups subtract 1.
constexpr std::string_view kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

// Both fields come from one clock reading. The serial is exact to the whole second; only
// secondsSinceMidnight keeps the fraction.
struct LocalNow {
    double serial;
    double secondsSinceMidnight;
};

// At 18:00:00.25 local time seconds is 64800, so the serial is the day number plus 0.75 and
// secondsSinceMidnight is 64800.25.
LocalNow localNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto sinceSecond = now - std::chrono::system_clock::from_time_t(t);
    double fraction = std::chrono::duration<double>(sinceSecond).count();
    double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    // std::tm counts years from 1900 and months from 0, hence the two offsets.
    double day =
        static_cast<double>(daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    // The standard lets to_time_t round up, which would make the fraction negative; the clamp
    // keeps it within the current second.
    return {day + seconds / 86400.0, seconds + std::max(0.0, std::min(fraction, 0.999))};
}

Variant fnNow(Context&, Args&) {
    return Variant::date(localNow().serial);
}

Variant fnDate(Context&, Args&) {
    return Variant::date(std::floor(localNow().serial));
}

Variant fnTime(Context&, Args&) {
    double serial = localNow().serial;
    return Variant::date(serial - std::floor(serial));
}

// Timer: seconds since midnight, with hundredths, as a Single.
Variant fnTimer(Context&, Args&) {
    // Cuts to hundredths instead of rounding, so the last instant of a day gives 86399.99 before
    // the conversion to Single, not 86400.
    return Variant(static_cast<float>(std::floor(localNow().secondsSinceMidnight * 100) / 100));
}

// Text that parseInterval does not recognise becomes an invalid call, so callers always get a
// usable interval.
DateInterval intervalArg(const Args& args, std::size_t i) {
    std::optional<DateInterval> interval = parseInterval(stringArg(args, i));
    if (!interval)
        invalidCall();
    return *interval;
}

// firstdayofweek 0 (vbUseSystemDayOfWeek) .. 7 and firstweekofyear 0 (vbUseSystem) .. 3;
// the system's choices are those of en-US: Sunday, and the week of Jan 1.
WeekRules weekRulesArg(const Args& args, std::size_t firstDay, std::size_t firstWeek) {
    WeekRules rules;
    std::int32_t day = longArgOr(args, firstDay, 1);
    std::int32_t week = longArgOr(args, firstWeek, 1);
    if (day < 0 || day > 7 || week < 0 || week > 3)
        invalidCall();
    // From here on 0 no longer occurs: the system setting has become 1 in both rules.
    rules.firstDayOfWeek = day == 0 ? 1 : day;
    rules.firstWeekOfYear = week == 0 ? 1 : week;
    return rules;
}

// The interval is checked before the Null test, so a bad interval raises even with a Null date.
// With a Null date the number is never converted.
Variant fnDateAdd(Context&, Args& args) {
    DateInterval interval = intervalArg(args, 0);
    if (isNullArg(args, 2))
        return Variant::null();
    std::int32_t number = longArg(args, 1);
    std::optional<double> result = dateAdd(interval, number, dateArg(args, 2));
    if (!result)
        invalidCall();
    return Variant::date(*result);
}

Variant fnDateDiff(Context&, Args& args) {
    DateInterval interval = intervalArg(args, 0);
    WeekRules rules = weekRulesArg(args, 3, 4);
    if (isNullArg(args, 1) || isNullArg(args, 2))
        return Variant::null();
    std::int64_t diff = dateDiff(interval, dateArg(args, 1), dateArg(args, 2), rules);
    // The difference is computed in 64 bits because seconds outgrow a Long after about 68 years:
    // 24855 days are 2147472000 seconds and fit, 24856 days are 2147558400 and overflow.
    if (diff > std::numeric_limits<std::int32_t>::max() ||
        diff < std::numeric_limits<std::int32_t>::min()) {
        raiseError(errors::kOverflow);
    }
    return Variant(static_cast<std::int32_t>(diff));
}

Variant fnDatePart(Context&, Args& args) {
    DateInterval interval = intervalArg(args, 0);
    WeekRules rules = weekRulesArg(args, 2, 3);
    if (isNullArg(args, 1))
        return Variant::null();
    return Variant(static_cast<std::int16_t>(datePart(interval, dateArg(args, 1), rules)));
}

// The interval is a template argument so that each instance is a plain function whose address fits
// a table row. Week rules stay at their defaults.
template <DateInterval I>
Variant part(Context&, Args& args) {
    if (isNullArg(args, 0))
        return Variant::null();
    return Variant(static_cast<std::int16_t>(datePart(I, dateArg(args, 0), {})));
}

Variant fnWeekday(Context&, Args& args) {
    // Weekday takes at most two arguments, so index 99 is never present and the week rule falls
    // back to 1.
    WeekRules rules = weekRulesArg(args, 1, 99);
    if (isNullArg(args, 0))
        return Variant::null();
    return Variant(
        static_cast<std::int16_t>(datePart(DateInterval::Weekday, dateArg(args, 0), rules)));
}

Variant fnDateSerial(Context&, Args& args) {
    std::optional<double> serial =
        dateSerial(toInteger(args[0]), toInteger(args[1]), toInteger(args[2]));
    if (!serial)
        invalidCall();
    return Variant::date(*serial);
}

// TimeSerial rolls over: TimeSerial(25, 0, 0) is 1:00 AM on the day after day 0.
Variant fnTimeSerial(Context&, Args& args) {
    // Parts may be negative or oversized because only the total counts: (1, -15, 0) is 3600 - 900
    // = 2700 seconds, or 12:45 AM.
    std::int64_t seconds = std::int64_t{toInteger(args[0])} * 3600 +
                           std::int64_t{toInteger(args[1])} * 60 + toInteger(args[2]);
    return Variant::date(serialFromSeconds(seconds));
}

Variant fnDateValue(Context&, Args& args) {
    rejectNull(args, 0);
    // Truncates toward zero because a negative serial carries its time as a magnitude: -1.25 is
    // day -1 at 6:00 AM, and floor would give day -2.
    return Variant::date(std::trunc(dateArg(args, 0)));
}

Variant fnTimeValue(Context&, Args& args) {
    rejectNull(args, 0);
    double serial = dateArg(args, 0);
    // The sign belongs to the day, so it is dropped: -1.25 gives 0.25, 6:00 AM.
    return Variant::date(std::fabs(serial - std::trunc(serial)));
}

std::u16string calendarName(std::string_view name, bool abbreviate) {
    return widen(abbreviate ? name.substr(0, 3) : name);
}

Variant fnWeekdayName(Context&, Args& args) {
    std::int32_t weekday = longArg(args, 0);
    bool abbreviate = boolArgOr(args, 1, false);
    WeekRules rules = weekRulesArg(args, 2, 99);
    if (weekday < 1 || weekday > 7)
        invalidCall();
    // Counts on from the first day and wraps. With Monday (2) first, weekday 1 gives index 1,
    // Monday, and weekday 7 gives (6 + 1) % 7 = 0, Sunday.
    return Variant(
        calendarName(kDayNames[(weekday - 1 + rules.firstDayOfWeek - 1) % 7], abbreviate));
}

Variant fnMonthName(Context&, Args& args) {
    // A Null abbreviation flag is 94 before the month is converted.
    rejectNull(args, 1);
    std::int32_t month = longArg(args, 0);
    bool abbreviate = boolArgOr(args, 1, false);
    if (month < 1 || month > 12)
        invalidCall();
    return Variant(calendarName(kMonthNames[month - 1], abbreviate));
}

// The two numbers are the fewest and most arguments. Those beyond the fewest must be read with a
// fallback, as DateDiff does for indexes 3 and 4.
constexpr BuiltinFunction kDateFunctions[] = {
    {"Now", 0, 0, fnNow},
    {"Date", 0, 0, fnDate},
    {"Time", 0, 0, fnTime},
    {"Timer", 0, 0, fnTimer},
    {"DateAdd", 3, 3, fnDateAdd},
    {"DateDiff", 3, 5, fnDateDiff},
    {"DatePart", 2, 4, fnDatePart},
    {"DateSerial", 3, 3, fnDateSerial},
    {"TimeSerial", 3, 3, fnTimeSerial},
    {"DateValue", 1, 1, fnDateValue},
    {"TimeValue", 1, 1, fnTimeValue},
    {"Year", 1, 1, part<DateInterval::Year>},
    {"Month", 1, 1, part<DateInterval::Month>},
    {"Day", 1, 1, part<DateInterval::Day>},
    {"Hour", 1, 1, part<DateInterval::Hour>},
    {"Minute", 1, 1, part<DateInterval::Minute>},
    {"Second", 1, 1, part<DateInterval::Second>},
    {"Weekday", 1, 2, fnWeekday},
    {"WeekdayName", 1, 3, fnWeekdayName},
    {"MonthName", 1, 2, fnMonthName},
};

}  // namespace

std::span<const BuiltinFunction> dateFunctions() {
    return kDateFunctions;
}

// The long date of FormatDateTime: "Thursday, August 15, 2024".
std::u16string longDateText(double serial) {
    // The serial goes through linearFromSerial before the floor; flooring a raw -1.25 would name
    // the day before the one DateValue returns.
    std::int64_t day = static_cast<std::int64_t>(std::floor(linearFromSerial(serial)));
    CivilDate c = civilFromDays(day);
    std::string text = std::string(kDayNames[weekdayOfDay(day) - 1]) + ", " +
                       std::string(kMonthNames[c.month - 1]) + " " + std::to_string(c.day) + ", " +
                       std::to_string(c.year);
    return widen(text);
}

}  // namespace kestrune::vbscript::lib
