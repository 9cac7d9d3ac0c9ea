// Input layout: one flags byte (bit 0 IgnoreCase, bit 1 Global, bit 2 Multiline), then the
// pattern up to the first zero byte, then the subject. Rules and scripts hand the service
// patterns typed by players, so in both the byte and the UTF-16 form every pattern must either
// work or be refused with RegexError, and every match must lie inside its subject.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/regex/RegexService.h"

namespace {

template <class RegExpT, class String>
void exercise(const String& pattern, const String& subject, std::uint8_t flags) {
    RegExpT re;
    re.SetPattern(pattern);
    re.SetIgnoreCase(flags & 1);
    re.SetGlobal(flags & 2);
    re.SetMultiline(flags & 4);
    try {
        const auto matches = re.Execute(subject);
        for (std::size_t i = 0; i < matches.Count(); ++i) {
            const auto& m = matches.Item(i);
            if (m.FirstIndex + m.Length > subject.size()) {
                __builtin_trap();
            }
        }
        const String dollar{static_cast<typename String::value_type>('$'),
                            static_cast<typename String::value_type>('1')};
        (void)re.Replace(subject, dollar);
    } catch (const kestrune::regex::RegexError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto zero = rest.find('\0');
    const std::string pattern(rest.substr(0, zero));
    const std::string subject(zero == std::string_view::npos ? std::string_view{}
                                                             : rest.substr(zero + 1));
    exercise<kestrune::regex::RegExp>(pattern, subject, flags);

    const std::u16string pattern16(pattern.begin(), pattern.end());
    const std::u16string subject16(subject.begin(), subject.end());
    exercise<kestrune::regex::RegExp16>(pattern16, subject16, flags);
    return 0;
}
