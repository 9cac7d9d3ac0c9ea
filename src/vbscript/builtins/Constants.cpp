// The intrinsic constants of VBScript 5.8.

#include "vbscript/builtins/Library.h"

namespace kestrune::vbscript::lib {
namespace {

using V = ConstantValue;

// The factory chosen in a row fixes the subtype a script sees: colours are Long even where the
// value is 0, and 65536 has to be Long because an Integer ends at 32767. vbNullChar passes its
// length because a string_view made from a bare literal stops at the first NUL and would be empty.
// MsgBox values are added up, one from each group: vbYesNo + vbQuestion + vbDefaultButton2 is 4 +
// 32 + 256 = 292. The icons are not separate bits, since 16 + 32 is 48, vbExclamation, so two
// icons must not be combined.
constexpr BuiltinConstant kConstants[] = {
    // strings
    {"vbCr", V::string("\r")},
    {"vbLf", V::string("\n")},
    {"vbCrLf", V::string("\r\n")},
    {"vbNewLine", V::string("\r\n")},
    {"vbTab", V::string("\t")},
    {"vbFormFeed", V::string("\f")},
    {"vbVerticalTab", V::string("\v")},
    {"vbNullChar", V::string(std::string_view("\0", 1))},
    {"vbNullString", V::string("")},
    // errors and comparison
    {"vbObjectError", V::longValue(errors::kObjectError)},
    {"vbBinaryCompare", V::integerValue(0)},
    {"vbTextCompare", V::integerValue(1)},
    {"vbDatabaseCompare", V::integerValue(2)},
    // colours (0x00BBGGRR)
    {"vbBlack", V::longValue(0x000000)},
    {"vbRed", V::longValue(0x0000FF)},
    {"vbGreen", V::longValue(0x00FF00)},
    {"vbYellow", V::longValue(0x00FFFF)},
    {"vbBlue", V::longValue(0xFF0000)},
    {"vbMagenta", V::longValue(0xFF00FF)},
    {"vbCyan", V::longValue(0xFFFF00)},
    {"vbWhite", V::longValue(0xFFFFFF)},
    // VarType
    {"vbEmpty", V::integerValue(0)},
    {"vbNull", V::integerValue(1)},
    {"vbInteger", V::integerValue(2)},
    {"vbLong", V::integerValue(3)},
    {"vbSingle", V::integerValue(4)},
    {"vbDouble", V::integerValue(5)},
    {"vbCurrency", V::integerValue(6)},
    {"vbDate", V::integerValue(7)},
    {"vbString", V::integerValue(8)},
    {"vbObject", V::integerValue(9)},
    {"vbError", V::integerValue(10)},
    {"vbBoolean", V::integerValue(11)},
    {"vbVariant", V::integerValue(12)},
    {"vbDataObject", V::integerValue(13)},
    {"vbDecimal", V::integerValue(14)},
    {"vbByte", V::integerValue(17)},
    {"vbArray", V::integerValue(8192)},
    // MsgBox buttons, icons, defaults and modality
    {"vbOKOnly", V::integerValue(0)},
    {"vbOKCancel", V::integerValue(1)},
    {"vbAbortRetryIgnore", V::integerValue(2)},
    {"vbYesNoCancel", V::integerValue(3)},
    {"vbYesNo", V::integerValue(4)},
    {"vbRetryCancel", V::integerValue(5)},
    {"vbCritical", V::integerValue(16)},
    {"vbQuestion", V::integerValue(32)},
    {"vbExclamation", V::integerValue(48)},
    {"vbInformation", V::integerValue(64)},
    {"vbDefaultButton1", V::integerValue(0)},
    {"vbDefaultButton2", V::integerValue(256)},
    {"vbDefaultButton3", V::integerValue(512)},
    {"vbDefaultButton4", V::integerValue(768)},
    {"vbApplicationModal", V::integerValue(0)},
    {"vbSystemModal", V::integerValue(4096)},
    {"vbMsgBoxHelpButton", V::longValue(16384)},
    {"vbMsgBoxSetForeground", V::longValue(65536)},
    {"vbMsgBoxRight", V::longValue(524288)},
    {"vbMsgBoxRtlReading", V::longValue(1048576)},
    // MsgBox results
    {"vbOK", V::integerValue(1)},
    {"vbCancel", V::integerValue(2)},
    {"vbAbort", V::integerValue(3)},
    {"vbRetry", V::integerValue(4)},
    {"vbIgnore", V::integerValue(5)},
    {"vbYes", V::integerValue(6)},
    {"vbNo", V::integerValue(7)},
    // days of the week and the first week of the year
    {"vbUseSystemDayOfWeek", V::integerValue(0)},
    {"vbSunday", V::integerValue(1)},
    {"vbMonday", V::integerValue(2)},
    {"vbTuesday", V::integerValue(3)},
    {"vbWednesday", V::integerValue(4)},
    {"vbThursday", V::integerValue(5)},
    {"vbFriday", V::integerValue(6)},
    {"vbSaturday", V::integerValue(7)},
    {"vbUseSystem", V::integerValue(0)},
    {"vbFirstJan1", V::integerValue(1)},
    {"vbFirstFourDays", V::integerValue(2)},
    {"vbFirstFullWeek", V::integerValue(3)},
    // FormatDateTime
    {"vbGeneralDate", V::integerValue(0)},
    {"vbLongDate", V::integerValue(1)},
    {"vbShortDate", V::integerValue(2)},
    {"vbLongTime", V::integerValue(3)},
    {"vbShortTime", V::integerValue(4)},
    // tristate arguments of the Format functions
    {"vbUseDefault", V::integerValue(-2)},
    {"vbTrue", V::integerValue(-1)},
    {"vbFalse", V::integerValue(0)},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and a new row is included
// without a count to update. Numbers repeat between groups (0 is vbEmpty, vbOKOnly and vbUseSystem
// alike), so a value cannot be turned back into one name. The argument readers do not consult this
// table: compareArg tests for 0 and 1, and weekRulesArg for 0 to 7 and 0 to 3, as plain literals.
// Changing a value here therefore means changing those checks as well.
std::span<const BuiltinConstant> constants() {
    return kConstants;
}

}  // namespace kestrune::vbscript::lib
