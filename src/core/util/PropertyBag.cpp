#include "core/util/PropertyBag.h"

#include <algorithm>
#include <cstring>

#include "base/Error.h"
#include "base/ErrorNumbers.h"

namespace kestrune {

namespace {

// Layout: magic "KPB1", u32 entry count, then per entry: u32 name length, name bytes, u8 type,
// payload. Payloads: string, bytes and nested bag as u32 length and data; integer as 8 bytes;
// boolean as 1 byte. Every number little-endian.
constexpr std::uint8_t kMagic[4] = {'K', 'P', 'B', '1'};
enum class Tag : std::uint8_t { String = 1, Integer = 2, Boolean = 3, Bytes = 4, Bag = 5 };
// Nested bags deeper than this are refused, so a hostile block cannot exhaust the stack.
constexpr int kMaxDepth = 64;

void putU32(PropertyBag::Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putBlock(PropertyBag::Bytes& out, const std::uint8_t* data, std::size_t n) {
    putU32(out, static_cast<std::uint32_t>(n));
    out.insert(out.end(), data, data + n);
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    [[noreturn]] static void fail(const char* why) {
        throw Error(errors::kInvalidCall, std::string("Invalid property bag: ") + why,
                    "PropertyBag");
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        if (n > bytes_.size() - pos_)
            fail("cut short");
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::uint32_t u32() {
        auto s = take(4);
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | s[static_cast<std::size_t>(i)];
        return v;
    }
    std::uint8_t u8() { return take(1)[0]; }
    std::span<const std::uint8_t> block() { return take(u32()); }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

PropertyBag readBag(std::span<const std::uint8_t> bytes, int depth);

PropertyBag::Value readValue(Reader& r, int depth) {
    switch (static_cast<Tag>(r.u8())) {
        case Tag::String: {
            auto s = r.block();
            return std::string(s.begin(), s.end());
        }
        case Tag::Integer: {
            auto s = r.take(8);
            std::uint64_t v = 0;
            for (int i = 7; i >= 0; --i)
                v = (v << 8) | s[static_cast<std::size_t>(i)];
            return static_cast<std::int64_t>(v);
        }
        case Tag::Boolean:
            return r.u8() != 0;
        case Tag::Bytes: {
            auto s = r.block();
            return PropertyBag::Bytes(s.begin(), s.end());
        }
        case Tag::Bag:
            return std::make_shared<const PropertyBag>(readBag(r.block(), depth + 1));
    }
    Reader::fail("unknown value type");
}

PropertyBag readBag(std::span<const std::uint8_t> bytes, int depth) {
    if (depth > kMaxDepth)
        Reader::fail("nested too deeply");
    Reader r(bytes);
    auto magic = r.take(4);
    if (!std::equal(magic.begin(), magic.end(), kMagic))
        Reader::fail("not a property bag");
    std::uint32_t count = r.u32();
    PropertyBag bag;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto name = r.block();
        std::string key(name.begin(), name.end());
        PropertyBag::Value value = readValue(r, depth);
        std::visit(
            [&](auto&& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>)
                    bag.WriteString(key, std::move(v));
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    bag.WriteInteger(key, v);
                else if constexpr (std::is_same_v<T, bool>)
                    bag.WriteBoolean(key, v);
                else if constexpr (std::is_same_v<T, PropertyBag::Bytes>)
                    bag.WriteBytes(key, std::move(v));
                else
                    bag.WriteBag(key, *v);
            },
            value);
    }
    if (!r.atEnd())
        Reader::fail("trailing bytes");
    return bag;
}

}  // namespace

void PropertyBag::write(const std::string& name, Value value) {
    for (auto& entry : entries_)
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    entries_.emplace_back(name, std::move(value));
}

void PropertyBag::WriteString(const std::string& name, std::string value) {
    write(name, std::move(value));
}
void PropertyBag::WriteInteger(const std::string& name, std::int64_t value) {
    write(name, value);
}
void PropertyBag::WriteBoolean(const std::string& name, bool value) {
    write(name, value);
}
void PropertyBag::WriteBytes(const std::string& name, Bytes value) {
    write(name, std::move(value));
}
void PropertyBag::WriteBag(const std::string& name, PropertyBag value) {
    write(name, std::make_shared<const PropertyBag>(std::move(value)));
}

const PropertyBag::Value* PropertyBag::Find(const std::string& name) const {
    for (const auto& entry : entries_)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

template <class T>
static std::optional<T> readAs(const PropertyBag::Value* v) {
    if (!v)
        return std::nullopt;
    if (const T* t = std::get_if<T>(v))
        return *t;
    return std::nullopt;
}

std::optional<std::string> PropertyBag::ReadString(const std::string& name) const {
    return readAs<std::string>(Find(name));
}
std::optional<std::int64_t> PropertyBag::ReadInteger(const std::string& name) const {
    return readAs<std::int64_t>(Find(name));
}
std::optional<bool> PropertyBag::ReadBoolean(const std::string& name) const {
    return readAs<bool>(Find(name));
}
std::optional<PropertyBag::Bytes> PropertyBag::ReadBytes(const std::string& name) const {
    return readAs<Bytes>(Find(name));
}
std::optional<PropertyBag> PropertyBag::ReadBag(const std::string& name) const {
    auto bag = readAs<std::shared_ptr<const PropertyBag>>(Find(name));
    if (!bag)
        return std::nullopt;
    return **bag;
}

PropertyBag::Bytes PropertyBag::Contents() const {
    Bytes out(std::begin(kMagic), std::end(kMagic));
    putU32(out, static_cast<std::uint32_t>(entries_.size()));
    for (const auto& [name, value] : entries_) {
        putBlock(out, reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    out.push_back(static_cast<std::uint8_t>(Tag::String));
                    putBlock(out, reinterpret_cast<const std::uint8_t*>(v.data()), v.size());
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    out.push_back(static_cast<std::uint8_t>(Tag::Integer));
                    auto u = static_cast<std::uint64_t>(v);
                    for (int i = 0; i < 8; ++i)
                        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
                } else if constexpr (std::is_same_v<T, bool>) {
                    out.push_back(static_cast<std::uint8_t>(Tag::Boolean));
                    out.push_back(v ? 1 : 0);
                } else if constexpr (std::is_same_v<T, Bytes>) {
                    out.push_back(static_cast<std::uint8_t>(Tag::Bytes));
                    putBlock(out, v.data(), v.size());
                } else {
                    out.push_back(static_cast<std::uint8_t>(Tag::Bag));
                    Bytes nested = v->Contents();
                    putBlock(out, nested.data(), nested.size());
                }
            },
            value);
    }
    return out;
}

PropertyBag PropertyBag::FromContents(std::span<const std::uint8_t> bytes) {
    return readBag(bytes, 0);
}

bool PropertyBag::operator==(const PropertyBag& other) const {
    if (entries_.size() != other.entries_.size())
        return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto& [na, va] = entries_[i];
        const auto& [nb, vb] = other.entries_[i];
        if (na != nb || va.index() != vb.index())
            return false;
        if (const auto* bag = std::get_if<std::shared_ptr<const PropertyBag>>(&va)) {
            if (!(**bag == *std::get<std::shared_ptr<const PropertyBag>>(vb)))
                return false;
        } else if (va != vb) {
            return false;
        }
    }
    return true;
}

}  // namespace kestrune
