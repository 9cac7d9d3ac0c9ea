#pragma once
// Variant: the one value type of the engine, 16 bytes, numbers held inline without allocation.
//
// How to use it:
//   Variant v = 42;                     // Long (int32); Variant(std::int16_t{42}) is an Integer
//   Variant s = Variant(u"text");       // String (UTF-16, as the original engine)
//   v.type()                            // VarType tag, same numbers as VarType()
//   toString(v), toDouble(v), toLong(v), toInteger(v), toBool(v), toDate(v) ...
//                                       // VBScript's conversion rules; they throw ScriptError
//                                       // (13 type mismatch, 6 overflow, 94 invalid use of Null)
//   compareVariants(a, b, CompareMode::Binary) -> -1 / 0 / 1, std::nullopt when a side is Null
//
// Strings, arrays and objects are reference counted. Arrays are values in VBScript: copying a
// Variant shares the array and the first write through `mutableArray()` copies it.
// A Variant of type ByRef (an argument passed by reference) points at the caller's variable;
// `deref()` gives the value seen through it. Built-ins receive their arguments through `Args`
// (Dispatch.h), which resolves that for them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrune::vbscript {

// The numbers are those of VarType() and of the automation variant types.
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    DataObject = 13,
    Decimal = 14,
    Byte = 17,
    Array = 0x2000,  // VarType() of an array is 8192 + 12 (vbArray + vbVariant)
    ByRef = 0x4000,  // engine-internal: a reference to a variable
};

// ---------------------------------------------------------------------------------------------
// Intrusive reference counting. Objects count their own references so that Class_Terminate runs
// exactly when the last reference goes, as VBScript guarantees.
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

    void addRef() noexcept { ++refs_; }
    void release() noexcept {
        if (--refs_ == 0) {
            lastReleased();
        }
    }
    long refCount() const noexcept { return refs_; }

protected:
    // Called when the count reaches 0; the default deletes the object. Script classes run
    // Class_Terminate here first (the object may be referenced again meanwhile).
    virtual void lastReleased() noexcept { delete this; }
    long refs_ = 0;
};

// Owning pointer to a RefCounted object.
template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(T* p) noexcept : p_(p) {
        if (p_)
            p_->addRef();
    }
    Ref(const Ref& o) noexcept : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : Ref(static_cast<T*>(o.get())) {}
    ~Ref() {
        if (p_)
            p_->release();
    }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> makeRef(A&&... a) {
    return Ref<T>(new T(std::forward<A>(a)...));
}

class Dispatch;  // Dispatch.h
class Variant;

// Shared string storage; treat as immutable unless the count is 1.
struct StringData {
    std::int32_t refs = 0;
    // The byte functions (ChrB, LeftB ...) see a string as its UTF-16 bytes and may leave an
    // odd count: the last byte, 0..255, is kept here beside the whole units; -1 when none.
    // It shares the count's word, so the block is no larger than it was without it.
    std::int16_t oddByte = -1;
    std::u16string text;
};

struct ArrayData;

// ---------------------------------------------------------------------------------------------
class Variant {
public:
    Variant() noexcept : type_(VarType::Empty) { u_.i64 = 0; }
    // Small payloads are written as one 64-bit store: writing four bytes into a zeroed word
    // and copying the word stalls store-to-load forwarding in every arithmetic result.
    Variant(bool b) noexcept : type_(VarType::Boolean) { u_.i64 = b ? 0xFFFF : 0; }
    Variant(std::uint8_t v) noexcept : type_(VarType::Byte) { u_.i64 = v; }
    Variant(std::int16_t v) noexcept : type_(VarType::Integer) {
        u_.i64 = static_cast<std::uint16_t>(v);
    }
    Variant(std::int32_t v) noexcept : type_(VarType::Long) {
        u_.i64 = static_cast<std::uint32_t>(v);
    }
    Variant(float v) noexcept : type_(VarType::Single) { u_.i64 = std::bit_cast<std::uint32_t>(v); }
    Variant(double v) noexcept : type_(VarType::Double) { u_.d = v; }
    Variant(std::u16string s);
    Variant(std::u16string_view s) : Variant(std::u16string(s)) {}
    Variant(const char16_t* s) : Variant(std::u16string(s)) {}
    Variant(Ref<Dispatch> object) noexcept;  // a null Ref is Nothing
    Variant(Ref<ArrayData> array) noexcept;

    static Variant null() noexcept {
        Variant v;
        v.type_ = VarType::Null;
        return v;
    }
    static Variant nothing() noexcept;
    static Variant currency(std::int64_t scaledBy10000) noexcept {
        Variant v;
        v.type_ = VarType::Currency;
        v.u_.i64 = scaledBy10000;
        return v;
    }
    static Variant date(double serial) noexcept {
        Variant v;
        v.type_ = VarType::Date;
        v.u_.d = serial;
        return v;
    }
    // An Error-typed value (CVErr); `missing()` is the one VBScript passes for an omitted
    // optional argument (DISP_E_PARAMNOTFOUND).
    static Variant error(std::int32_t code) noexcept {
        Variant v;
        v.type_ = VarType::Error;
        v.u_.i32 = code;
        return v;
    }
    static Variant missing() noexcept { return error(kMissingCode); }
    static Variant reference(Variant* target) noexcept {
        Variant v;
        v.type_ = VarType::ByRef;
        v.u_.ref = target;
        return v;
    }

    Variant(const Variant& o) noexcept : type_(o.type_), u_(o.u_) { retain(); }
    Variant(Variant&& o) noexcept : type_(o.type_), u_(o.u_) { o.type_ = VarType::Empty; }
    // The old value is released after the new one is in place, so a Class_Terminate that
    // runs on release sees this variable already holding its new value.
    [[gnu::always_inline]] Variant& operator=(const Variant& o) noexcept {
        if (this != &o) {
            const VarType oldType = type_;
            const Payload oldValue = u_;
            type_ = o.type_;
            u_ = o.u_;
            retain();
            releasePayload(oldType, oldValue);
        }
        return *this;
    }
    [[gnu::always_inline]] Variant& operator=(Variant&& o) noexcept {
        if (this != &o) {
            const VarType oldType = type_;
            const Payload oldValue = u_;
            type_ = o.type_;
            u_ = o.u_;
            o.type_ = VarType::Empty;
            releasePayload(oldType, oldValue);
        }
        return *this;
    }
    ~Variant() { dropRef(); }
    void swap(Variant& o) noexcept {
        std::swap(type_, o.type_);
        std::swap(u_, o.u_);
    }

    // -- inspection ---------------------------------------------------------------------------
    VarType type() const noexcept { return type_; }
    bool isEmpty() const noexcept { return type_ == VarType::Empty; }
    bool isNull() const noexcept { return type_ == VarType::Null; }
    bool isString() const noexcept { return type_ == VarType::String; }
    bool isObject() const noexcept { return type_ == VarType::Object; }  // Nothing included
    bool isNothing() const noexcept { return type_ == VarType::Object && u_.obj == nullptr; }
    bool isArray() const noexcept { return type_ == VarType::Array; }
    bool isRef() const noexcept { return type_ == VarType::ByRef; }
    bool isMissing() const noexcept { return type_ == VarType::Error && u_.i32 == kMissingCode; }
    // Byte, Integer, Long, Single, Double, Currency, Decimal (what IsNumeric accepts natively).
    bool isNumber() const noexcept;

    // -- raw accessors: only valid for the matching type ----------------------------------------
    bool asBool() const noexcept { return u_.b != 0; }
    std::uint8_t asByte() const noexcept { return u_.u8; }
    std::int16_t asInteger() const noexcept { return u_.i16; }
    std::int32_t asLong() const noexcept { return u_.i32; }
    float asSingle() const noexcept { return u_.f; }
    double asDouble() const noexcept { return u_.d; }
    double asDate() const noexcept { return u_.d; }
    std::int64_t asCurrency() const noexcept { return u_.i64; }
    std::int32_t asError() const noexcept { return u_.i32; }
    const std::u16string& asString() const noexcept { return u_.str->text; }
    Dispatch* asObject() const noexcept { return u_.obj; }  // nullptr for Nothing
    Ref<Dispatch> objectRef() const noexcept;
    const ArrayData& asArray() const noexcept { return *u_.arr; }
    // Copy-on-write access: copies the array first when it is shared.
    ArrayData& mutableArray();
    Variant* refTarget() const noexcept { return u_.ref; }

    // The value itself, looking through a ByRef reference.
    const Variant& deref() const noexcept { return type_ == VarType::ByRef ? *u_.ref : *this; }
    Variant& deref() noexcept { return type_ == VarType::ByRef ? *u_.ref : *this; }

    // Makes this Empty, releasing what it held.
    [[gnu::always_inline]] void clear() noexcept {
        const VarType oldType = type_;
        type_ = VarType::Empty;
        if (counted(oldType)) {
            const Payload oldValue = u_;
            releaseCounted(oldType, oldValue);
        }
    }

    // Overwrites a number in place; only for a variable that holds no counted reference
    // (a number or Empty), so there is nothing to release.
    void overwriteLong(std::int32_t v) noexcept {
        type_ = VarType::Long;
        u_.i64 = static_cast<std::uint32_t>(v);
    }

    // In-place append used by `s = s & x` when this variable holds the only reference.
    void appendString(std::u16string_view tail);

    // A string of whole UTF-16 units and, when `oddByte` is 0..255, one byte more.
    static Variant byteString(std::u16string units, int oddByte);
    // The trailing half unit of a string the byte functions made; -1 for any other value.
    int oddByte() const noexcept { return type_ == VarType::String ? u_.str->oddByte : -1; }

    static constexpr std::int32_t kMissingCode = static_cast<std::int32_t>(0x80020004u);

private:
    static constexpr bool counted(VarType t) noexcept {
        return t == VarType::String || t == VarType::Object || t == VarType::Array;
    }
    void retain() noexcept {
        if (counted(type_))
            retainCounted();
    }
    void dropRef() noexcept {
        if (counted(type_))
            dropCounted();
    }
    void retainCounted() noexcept;
    void dropCounted() noexcept;
    union Payload;
    static void releasePayload(VarType type, const Payload& value) noexcept {
        if (counted(type))
            releaseCounted(type, value);
    }
    static void releaseCounted(VarType type, const Payload& value) noexcept;

    VarType type_;
    union Payload {
        std::int64_t i64;
        std::int32_t i32;
        std::int16_t i16;
        std::uint8_t u8;
        std::int16_t b;  // VARIANT_BOOL: -1 or 0
        float f;
        double d;
        StringData* str;
        Dispatch* obj;
        ArrayData* arr;
        Variant* ref;
    } u_;
};

// A (possibly multi-dimensional) array. Elements are stored with the first index varying
// fastest, as SAFEARRAY does, so ReDim Preserve of the last dimension keeps elements in place.
struct ArrayData : RefCounted {
    struct Bound {
        std::int32_t lower = 0;
        std::int32_t count = 0;  // elements in this dimension (upper = lower + count - 1)
    };
    std::vector<Bound> bounds;
    std::vector<Variant> items;
    bool fixed = false;  // Dim a(5): ReDim raises 10
    int locked = 0;      // elements passed ByRef to a running call: ReDim/Erase raise 10

    // Flat position of an index list, or -1 when out of range (caller raises 9).
    std::ptrdiff_t offset(const std::int32_t* indexes, std::size_t count) const;
};

// ---------------------------------------------------------------------------------------------
// Conversions with VBScript's rules. All throw ScriptError on failure.

// CStr: Empty -> "", Null -> 94, Boolean -> "True"/"False", numbers with up to 15 (Single 7)
// significant digits, dates "M/D/YYYY h:mm:ss AM". Objects use their default member.
std::u16string toString(const Variant& v);
// The text of a value for `&` and string comparison: like toString but Null gives "".
std::u16string toStringOrEmpty(const Variant& v);
// `&` where either side has an odd byte count (see StringData::oddByte); Null is "".
Variant concatBytes(const Variant& a, const Variant& b);
double toDouble(const Variant& v);          // CDbl
float toSingle(const Variant& v);           // CSng
std::int32_t toLong(const Variant& v);      // CLng: banker's rounding, 6 on overflow
std::int16_t toInteger(const Variant& v);   // CInt
std::uint8_t toByte(const Variant& v);      // CByte
std::int64_t toCurrency(const Variant& v);  // CCur, scaled by 10000
bool toBool(const Variant& v);              // CBool: "True"/"False" or a number
double toDate(const Variant& v);            // CDate serial
// The value a variable holds when an object is used where a value is wanted: the object's
// default member (438 when it has none); any other value is returned unchanged. Arrays stay.
Variant toValue(const Variant& v);

// Numeric text as VBScript accepts it in conversions: optional spaces and sign, digits with an
// optional "." and exponent, "&H"/"&O" prefixes, "1,000" thousands groups.
// std::nullopt when the text is not numeric.
std::optional<double> parseNumber(std::u16string_view text);
// Date/time text in the US forms ("1/2/2003", "2003-01-02", "Jan 2, 2003", "10:30 PM",
// "1/2/2003 10:30:15"); std::nullopt when it is not a date.
std::optional<double> parseDate(std::u16string_view text);

// Number and date text as CStr writes them.
std::u16string formatDouble(double d);
std::u16string formatSingle(float f);
std::u16string formatCurrency(std::int64_t scaled);
std::u16string formatDate(double serial);

// Banker's rounding to a whole number (round half to even), as CInt/CLng round.
double roundHalfEven(double d) noexcept;

// -- date serials: days since 12/30/1899, the fraction the time of day ----------------------
struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    int weekday = 7;  // 1 = Sunday ... 7 = Saturday (vbSunday)
};
// Day serial for a year/month/day, with month and day overflow rolled as DateSerial does
// (month 13 is January of the next year, day 0 the last day of the month before).
// Years 0-29 are 2000-2029 and 30-99 are 1930-1999. std::nullopt outside 100..9999.
std::optional<double> dateSerial(int year, int month, int day);
double timeSerial(int hour, int minute, int second);   // fraction of a day; may exceed 1 or be <0
DateParts dateParts(double serial);                    // rounds to the nearest second
inline constexpr double kMinDate = -657434.0;          // 1/1/100
inline constexpr double kMaxDate = 2958465.999988426;  // 12/31/9999 23:59:59

// -- comparison ------------------------------------------------------------------------------
enum class CompareMode { Binary = 0, Text = 1 };  // vbBinaryCompare, vbTextCompare
// VBScript's comparison rules for two variants (= < > <> <= >=): numbers compare as numbers,
// strings as text, a number is less than any string, Empty is 0 or "" as the other side needs,
// objects compare by their default value. std::nullopt when either side is Null. (Against a
// literal in the source the engine converts the other side to the literal's type first.)
std::optional<int> compareVariants(const Variant& a, const Variant& b,
                                   CompareMode mode = CompareMode::Binary);
// String comparison as StrComp does it: ordinal in Binary mode, case-insensitive in Text mode.
int compareStrings(std::u16string_view a, std::u16string_view b, CompareMode mode);

// -- names -----------------------------------------------------------------------------------
// Case-insensitive equality and lowering of identifiers (ASCII and Latin-1 letters).
bool namesEqual(std::u16string_view a, std::u16string_view b) noexcept;
std::u16string lowerName(std::u16string_view name);
char16_t toLowerChar(char16_t c) noexcept;
char16_t toUpperChar(char16_t c) noexcept;

// TypeName() of a value: "Integer", "String", "Nothing", "Variant()", a class name ...
std::u16string typeName(const Variant& v);

}  // namespace kestrune::vbscript
