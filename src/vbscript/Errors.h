#pragma once
// Runtime and compile errors of the engine.
//
// How to use it: `raiseError(errors::kTypeMismatch);` throws a ScriptError with the standard
// English description ("Type mismatch"); `raiseError(errors::kInvalidCall, u"Bad page")` or with
// a source for errors of a class of your own. The engine catches ScriptError, fills in
// the line and column of the statement that failed, and hands it to On Error / Err / the host.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace kestrune::vbscript {

// One list of the engine's errors: name, number and English text. The named numbers below
// (`errors::kTypeMismatch`) and the text lookup derive from it, so a number and its text are
// written once. The core reports some of the same errors (a position that names no entry is
// 9 "Subscript out of range" there too) and takes their numbers and texts from here.
// clang-format off
#define KESTRUNE_VBS_ERRORS(X) \
    /* Runtime errors (source "Microsoft VBScript runtime error"). */ \
    X(ReturnWithoutGoSub, 3, "Return without GoSub") \
    X(InvalidCall, 5, "Invalid procedure call or argument") \
    X(Overflow, 6, "Overflow") \
    X(OutOfMemory, 7, "Out of memory") \
    X(SubscriptOutOfRange, 9, "Subscript out of range") \
    X(ArrayFixed, 10, "This array is fixed or temporarily locked") \
    X(DivisionByZero, 11, "Division by zero") \
    X(TypeMismatch, 13, "Type mismatch") \
    X(OutOfStringSpace, 14, "Out of string space") \
    X(CannotPerform, 17, "Can't perform requested operation") \
    X(OutOfStack, 28, "Out of stack space") \
    X(SubNotDefined, 35, "Sub or Function not defined") \
    X(DllLoad, 48, "Error in loading DLL") \
    X(InternalError, 51, "Internal error") \
    X(BadFileNameOrNumber, 52, "Bad file name or number") \
    X(FileNotFound, 53, "File not found") \
    X(BadFileMode, 54, "Bad file mode") \
    X(FileAlreadyOpen, 55, "File already open") \
    X(DeviceIo, 57, "Device I/O error") \
    X(FileExists, 58, "File already exists") \
    X(DiskFull, 61, "Disk full") \
    X(InputPastEnd, 62, "Input past end of file") \
    X(TooManyFiles, 67, "Too many files") \
    X(DeviceUnavailable, 68, "Device unavailable") \
    X(PermissionDenied, 70, "Permission denied") \
    X(DiskNotReady, 71, "Disk not ready") \
    X(RenameAcrossDrives, 74, "Can't rename with different drive") \
    X(PathFileAccess, 75, "Path/File access error") \
    X(PathNotFound, 76, "Path not found") \
    X(ObjectVariableNotSet, 91, "Object variable not set") \
    X(ForLoopNotInitialized, 92, "For loop not initialized") \
    X(InvalidUseOfNull, 94, "Invalid use of Null") \
    X(CannotCreateTempFile, 322, "Can't create necessary temporary file") \
    X(ObjectRequired, 424, "Object required") \
    X(InvalidUseOfObject, 425, "Invalid use of object") \
    X(CannotCreateObject, 429, "ActiveX component can't create object") \
    X(NoAutomation, 430, "Class doesn't support Automation") \
    X(AutomationNameNotFound, 432, \
      "File name or class name not found during Automation operation") \
    X(NoSuchMember, 438, "Object doesn't support this property or method") \
    X(AutomationError, 440, "Automation error") \
    X(ActionNotSupported, 445, "Object doesn't support this action") \
    X(NamedArgumentsNotSupported, 446, "Object doesn't support named arguments") \
    X(LocaleNotSupported, 447, "Object doesn't support current locale setting") \
    X(NamedArgumentNotFound, 448, "Named argument not found") \
    X(ArgumentNotOptional, 449, "Argument not optional") \
    X(WrongArguments, 450, "Wrong number of arguments or invalid property assignment") \
    X(NotACollection, 451, "Object not a collection") \
    X(DllFunctionNotFound, 453, "Specified DLL function not found") \
    X(CodeResourceLock, 455, "Code resource lock error") \
    X(KeyExists, 457, "This key is already associated with an element of this collection") \
    X(VariableUsesUnsupportedType, 458, \
      "Variable uses an Automation type not supported in VBScript") \
    X(RemoteServerUnavailable, 462, "The remote server machine does not exist or is unavailable") \
    X(InvalidPicture, 481, "Invalid picture") \
    X(VariableUndefined, 500, "Variable is undefined") \
    X(IllegalAssignment, 501, "Illegal assignment") \
    X(UnsafeObject, 502, "Object not safe for scripting") \
    X(UnsafeForInitializing, 503, "Object not safe for initializing") \
    X(UnsafeForCreating, 504, "Object not safe for creating") \
    X(InvalidReference, 505, "Invalid or unqualified reference") \
    X(ClassNotDefined, 506, "Class not defined") \
    X(ExceptionOccurred, 507, "An exception occurred") \
    X(RegExpExpected, 5016, "Regular Expression object expected") \
    X(RegexSyntax, 5017, "Syntax error in regular expression") \
    X(UnexpectedQuantifier, 5018, "Unexpected quantifier") \
    X(RegexExpectedRBracket, 5019, "Expected ']' in regular expression") \
    X(RegexExpectedRParen, 5020, "Expected ')' in regular expression") \
    X(InvalidRange, 5021, "Invalid range in character set") \
    X(ElementNotFound, 32811, "Element not found") \
    X(TimedOut, 0x800705B4u, "Script execution timed out") \
    /* Compile errors (source "Microsoft VBScript compilation error"). */ \
    X(CompileOutOfMemory, 1001, "Out of memory") \
    X(SyntaxError, 1002, "Syntax error") \
    X(ExpectedColon, 1003, "Expected ':'") \
    X(ExpectedLParen, 1005, "Expected '('") \
    X(ExpectedRParen, 1006, "Expected ')'") \
    X(ExpectedRBracket, 1007, "Expected ']'") \
    X(ExpectedIdentifier, 1010, "Expected identifier") \
    X(ExpectedEqual, 1011, "Expected '='") \
    X(ExpectedIf, 1012, "Expected 'If'") \
    X(ExpectedTo, 1013, "Expected 'To'") \
    X(ExpectedEnd, 1014, "Expected 'End'") \
    X(ExpectedFunction, 1015, "Expected 'Function'") \
    X(ExpectedSub, 1016, "Expected 'Sub'") \
    X(ExpectedThen, 1017, "Expected 'Then'") \
    X(ExpectedWend, 1018, "Expected 'Wend'") \
    X(ExpectedLoop, 1019, "Expected 'Loop'") \
    X(ExpectedNext, 1020, "Expected 'Next'") \
    X(ExpectedCase, 1021, "Expected 'Case'") \
    X(ExpectedSelect, 1022, "Expected 'Select'") \
    X(ExpectedExpression, 1023, "Expected expression") \
    X(ExpectedStatement, 1024, "Expected statement") \
    X(ExpectedEndOfStatement, 1025, "Expected end of statement") \
    X(ExpectedInteger, 1026, "Expected integer constant") \
    X(ExpectedWhileOrUntil, 1027, "Expected 'While' or 'Until'") \
    X(ExpectedWhileUntilOrEnd, 1028, "Expected 'While', 'Until' or end of statement") \
    X(ExpectedWith, 1029, "Expected 'With'") \
    X(IdentifierTooLong, 1030, "Identifier too long") \
    X(InvalidNumber, 1031, "Invalid number") \
    X(InvalidCharacter, 1032, "Invalid character") \
    X(UnterminatedString, 1033, "Unterminated string constant") \
    X(UnterminatedComment, 1034, "Unterminated comment") \
    X(InvalidUseOfMe, 1037, "Invalid use of 'Me' keyword") \
    X(LoopWithoutDo, 1038, "'loop' without 'do'") \
    X(InvalidExit, 1039, "Invalid 'exit' statement") \
    X(InvalidForControl, 1040, "Invalid 'for' loop control variable") \
    X(NameRedefined, 1041, "Name redefined") \
    X(MustBeFirstStatement, 1042, "Must be first statement on the line") \
    X(CannotAssignToNonByVal, 1043, "Cannot assign to non-ByVal argument") \
    X(CannotUseParensCallingSub, 1044, "Cannot use parentheses when calling a Sub") \
    X(ExpectedLiteralConstant, 1045, "Expected literal constant") \
    X(ExpectedIn, 1046, "Expected 'In'") \
    X(ExpectedClass, 1047, "Expected 'Class'") \
    X(MustBeDefinedInsideClass, 1048, "Must be defined inside a Class") \
    X(ExpectedLetSetGet, 1049, "Expected Let or Set or Get in property declaration") \
    X(ExpectedProperty, 1050, "Expected 'Property'") \
    X(InconsistentPropertyArgs, 1051, \
      "Number of arguments must be consistent across the procedures of a property") \
    X(MultipleDefaults, 1052, "Cannot have multiple default property/method in a Class") \
    X(ClassInitNoArgs, 1053, "Class initialize or terminate do not have arguments") \
    X(PropertyLetSetNeedsArg, 1054, "Property set or let must have at least one argument") \
    X(UnexpectedNext, 1055, "Unexpected 'Next'") \
    X(DefaultNotAllowedHere, 1056, \
      "'Default' can be specified only on 'Property' or 'Function' or 'Sub'") \
    X(DefaultNeedsPublic, 1057, "'Default' must be declared together with 'Public'") \
    X(DefaultOnPropertyGetOnly, 1058, "'Default' can only be declared on Property Get")
// clang-format on

namespace errors {
#define KESTRUNE_VBS_ERROR_NUMBER(name, number, text) \
    inline constexpr std::int32_t k##name = static_cast<std::int32_t>(number);
KESTRUNE_VBS_ERRORS(KESTRUNE_VBS_ERROR_NUMBER)
#undef KESTRUNE_VBS_ERROR_NUMBER
// Err.Raise base for errors defined by objects (vbObjectError).
inline constexpr std::int32_t kObjectError = static_cast<std::int32_t>(0x80040000u);
}  // namespace errors

struct ErrorText {
    std::int32_t number;
    std::string_view text;
};

inline constexpr ErrorText kErrorTexts[] = {
#define KESTRUNE_VBS_ERROR_TEXT(name, number, text) {errors::k##name, text},
    KESTRUNE_VBS_ERRORS(KESTRUNE_VBS_ERROR_TEXT)
#undef KESTRUNE_VBS_ERROR_TEXT
};

// The English text of an error number ("Type mismatch"), empty for a number the engine does not
// know. The texts are ASCII, so the core uses them as they are.
constexpr std::string_view errorText(std::int32_t number) {
    for (const ErrorText& e : kErrorTexts) {
        if (e.number == number)
            return e.text;
    }
    return {};
}

// COM failure codes a host object may raise, as the script's Err sees them: the engine's own
// facility (0x800A) carries the number in its low word, the common system codes have fixed
// equivalents, and any other code stays as it is.
struct HresultNumber {
    std::uint32_t hresult;
    std::int32_t number;
};
inline constexpr HresultNumber kHresultNumbers[] = {
    {0x80004001u, 445}, {0x80004002u, 430}, {0x80020001u, 438}, {0x80020003u, 438},
    {0x80020004u, 448}, {0x80020005u, 13},  {0x80020006u, 438}, {0x80020007u, 446},
    {0x80020008u, 458}, {0x8002000Au, 6},   {0x8002000Bu, 9},   {0x8002000Cu, 447},
    {0x8002000Du, 10},  {0x8002000Eu, 450}, {0x8002000Fu, 449}, {0x80020011u, 451},
    {0x8002802Fu, 453}, {0x80028CA0u, 13},  {0x80028CA1u, 9},   {0x80028CA2u, 57},
    {0x80028CA3u, 322}, {0x80030002u, 432}, {0x80030003u, 76},  {0x80030004u, 67},
    {0x80030005u, 70},  {0x80030008u, 7},   {0x80030012u, 67},  {0x80030013u, 70},
    {0x8003001Du, 57},  {0x8003001Eu, 57},  {0x80030020u, 75},  {0x80030021u, 70},
    {0x80030050u, 58},  {0x80030070u, 61},  {0x800300FCu, 53},  {0x80030100u, 70},
    {0x80030101u, 70},  {0x80030103u, 57},  {0x80040154u, 429}, {0x800401E3u, 429},
    {0x800401E6u, 432}, {0x800401EAu, 432}, {0x800401F3u, 429}, {0x800401F5u, 429},
    {0x800401FEu, 429}, {0x80070005u, 70},  {0x8007000Eu, 7},   {0x80070057u, 5},
    {0x800706BAu, 462}, {0x80080005u, 429},
};
constexpr std::int32_t scriptErrorNumber(std::int32_t number) {
    const auto code = static_cast<std::uint32_t>(number);
    if ((code & 0xFFFF0000u) == 0x800A0000u)
        return static_cast<std::int32_t>(code & 0xFFFFu);
    for (const HresultNumber& h : kHresultNumbers) {
        if (h.hresult == code)
            return h.number;
    }
    return number;
}

inline constexpr std::u16string_view kRuntimeErrorSource = u"Microsoft VBScript runtime error";
inline constexpr std::u16string_view kCompileErrorSource = u"Microsoft VBScript compilation error";

// errorText as the script sees it, "Unknown runtime error" for a number the engine does not
// know.
std::u16string errorDescription(std::int32_t number);

// Thrown by built-ins, classes and the engine. The number goes through scriptErrorNumber; an
// empty description is filled in from it; an empty source becomes kRuntimeErrorSource. line/column
// are 1-based, 0 when unknown.
class ScriptError : public std::exception {
public:
    ScriptError(std::int32_t number, std::u16string description = {}, std::u16string source = {});
    const char* what() const noexcept override;

    std::int32_t number;
    std::u16string description;
    std::u16string source;
    int line = 0;
    int column = 0;
    std::u16string sourceLine;  // text of the line that failed, for compile errors
    // Set while the error leaves a procedure so that the outermost statement's position wins.
    bool positioned = false;

private:
    std::string what_;
};

[[noreturn]] void raiseError(std::int32_t number);
[[noreturn]] void raiseError(std::int32_t number, std::u16string description,
                             std::u16string source = {});

}  // namespace kestrune::vbscript
