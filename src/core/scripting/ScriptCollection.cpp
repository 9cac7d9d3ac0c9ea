#include "core/scripting/ScriptCollection.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "base/Error.h"
#include "base/ErrorNumbers.h"
#include "base/text/Convert.h"
#include "core/scripting/ScriptValues.h"
#include "core/session/Session.h"
#include "core/util/PropertyBag.h"

namespace kestrune {

namespace {

constexpr const char* kSource = "ScriptCollection";
// A block may describe entries with no values at all, so its size does not bound its "Count";
// this does, before anything is allocated.
constexpr std::int64_t kMaxModules = 10000;

// Module files written on this system are mostly UTF-8, those of the original platform are in its
// single-byte code page. Text that is valid UTF-8 (a byte-order mark is dropped) is taken as it
// is; anything else is read as Windows-1252.
std::string ModuleText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (text::IsUtf8(bytes))
        return std::string(bytes);
    return text::Windows1252ToUtf8(bytes);
}

}  // namespace

void ScriptCollection::Add(const std::string& name, const std::string& fileName, bool enabled) {
    std::erase_if(entries_, [&](const Entry& e) { return scripting::SameText(e.Name, name); });
    entries_.push_back({name, fileName, enabled});
}

void ScriptCollection::Remove(const vbscript::Variant& index) {
    const std::int32_t at = GetIndex(index);
    if (at >= 0 && at < Count())
        entries_.erase(entries_.begin() + at);
}

std::int32_t ScriptCollection::GetIndex(const vbscript::Variant& index) const {
    const std::optional<scripting::IndexValue> resolved = scripting::ToIndexValue(index, true);
    if (!resolved)
        return -1;
    if (resolved->position)
        return *resolved->position;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (scripting::SameText(entries_[i].Name, resolved->name))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

const ScriptCollection::Entry& ScriptCollection::entry(const vbscript::Variant& index) const {
    const std::int32_t at = GetIndex(index);
    if (at < 0 || at >= Count())
        throw Error::Standard(errors::kSubscriptOutOfRange, kSource);
    return entries_[static_cast<std::size_t>(at)];
}

ScriptCollection::Entry& ScriptCollection::entry(const vbscript::Variant& index) {
    return const_cast<Entry&>(std::as_const(*this).entry(index));
}

const std::string& ScriptCollection::ItemName(const vbscript::Variant& index) const {
    return entry(index).Name;
}

void ScriptCollection::SetItemName(const vbscript::Variant& index, const std::string& value) {
    entry(index).Name = value;
}

bool ScriptCollection::ItemEnabled(const vbscript::Variant& index) const {
    return entry(index).Enabled;
}

void ScriptCollection::SetItemEnabled(const vbscript::Variant& index, bool value) {
    entry(index).Enabled = value;
}

const std::string& ScriptCollection::ItemFileName(const vbscript::Variant& index) const {
    return entry(index).FileName;
}

void ScriptCollection::SetItemFileName(const vbscript::Variant& index, const std::string& value) {
    entry(index).FileName = value;
}

std::string ScriptCollection::LoadScript(const vbscript::Variant& index) {
    const std::int32_t at = GetIndex(index);
    if (at < 0 || at >= Count())
        return {};
    Entry& module = entries_[static_cast<std::size_t>(at)];
    if (!module.Enabled)
        return {};
    const std::string path = session_ ? session_->ExpandPath(module.FileName) : module.FileName;
    std::error_code ec;
    // A folder is not a module file: reading it would fail on some systems and "succeed" with
    // no bytes on others.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        module.Enabled = false;
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        module.Enabled = false;
        return {};
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        module.Enabled = false;
        return {};
    }
    return ModuleText(bytes);
}

std::vector<std::uint8_t> ScriptCollection::State() const {
    PropertyBag bag;
    if (!entries_.empty())
        bag.WriteInteger("Count", Count());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string n = std::to_string(i);
        if (!entries_[i].Name.empty())
            bag.WriteString("Name" + n, entries_[i].Name);
        if (!entries_[i].FileName.empty())
            bag.WriteString("FileName" + n, entries_[i].FileName);
        if (!entries_[i].Enabled)
            bag.WriteBoolean("Enabled" + n, false);
    }
    return bag.Contents();
}

void ScriptCollection::SetState(const std::vector<std::uint8_t>& bytes) {
    const PropertyBag bag = PropertyBag::FromContents(bytes);
    const std::int64_t count = bag.ReadInteger("Count").value_or(0);
    if (count < 0 || count > kMaxModules)
        throw Error::Standard(errors::kInvalidCall, kSource);
    std::vector<Entry> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string n = std::to_string(i);
        entries[i].Name = bag.ReadString("Name" + n).value_or("");
        entries[i].FileName = bag.ReadString("FileName" + n).value_or("");
        entries[i].Enabled = bag.ReadBoolean("Enabled" + n).value_or(true);
    }
    entries_ = std::move(entries);
}

}  // namespace kestrune
