#include "core/session/SessionScriptHost.h"

#include <algorithm>
#include <cctype>

#include "base/Error.h"
#include "base/ErrorNumbers.h"

namespace kestrune {

namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::int32_t ScriptModuleList::ModuleCount() const {
    return static_cast<std::int32_t>(modules_.size());
}

ScriptModuleEntry ScriptModuleList::Module(std::int32_t index) const {
    if (index < 0 || index >= ModuleCount()) {
        throw Error::Standard(errors::kSubscriptOutOfRange, "ScriptCollection");
    }
    return modules_[static_cast<std::size_t>(index)];
}

void ScriptModuleList::AddModule(const std::string& name, const std::string& fileName,
                                 bool enabled) {
    std::erase_if(modules_, [&](const ScriptModuleEntry& m) { return SameName(m.name, name); });
    modules_.push_back({name, fileName, enabled});
}

void ScriptModuleList::RemoveModule(const std::string& name) {
    // Only the first: a rename can leave two modules of one name.
    const auto at = std::find_if(modules_.begin(), modules_.end(), [&](const ScriptModuleEntry& m) {
        return SameName(m.name, name);
    });
    if (at != modules_.end())
        modules_.erase(at);
}

void ScriptModuleList::RenameModule(const std::string& name, const std::string& newName) {
    for (ScriptModuleEntry& m : modules_) {
        if (SameName(m.name, name)) {
            m.name = newName;
            return;
        }
    }
}

void ScriptModuleList::SetModuleEnabled(const std::string& name, bool enabled) {
    for (ScriptModuleEntry& m : modules_) {
        if (SameName(m.name, name)) {
            m.enabled = enabled;
            return;
        }
    }
}

}  // namespace kestrune
