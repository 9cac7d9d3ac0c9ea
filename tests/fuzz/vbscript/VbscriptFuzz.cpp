// Runs arbitrary bytes as a VBScript module, then as an expression and a statement, under a
// short run time-out: the engine must report errors, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text/Convert.h"
#include "vbscript/Engine.h"

namespace {

namespace vbs = kestrune::vbscript;
namespace text = kestrune::text;

class Sink : public vbs::Dispatch {
public:
    vbs::DispId memberId(std::u16string_view name) override {
        return vbs::namesEqual(name, u"Echo") ? 1 : vbs::kUnknownMember;
    }
    vbs::Variant invoke(vbs::DispId, vbs::InvokeKind, vbs::Args& args) override {
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (!args[i].isNull())
                (void)vbs::toString(args[i]);
        }
        return {};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192)
        return 0;
    const std::u16string text =
        text::Windows1252ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    vbs::Engine engine;
    engine.setTimeout(std::chrono::milliseconds(100));
    engine.host().msgBox = [](const std::u16string&, int, const std::u16string&) { return 1; };
    engine.host().inputBox = [](const std::u16string&, const std::u16string&,
                                const std::u16string&) -> std::optional<std::u16string> {
        return std::nullopt;
    };
    engine.addObject(u"WScript", vbs::makeRef<Sink>());
    engine.addCode(text);
    engine.evaluate(text);
    for (const auto& p : engine.procedures()) {
        if (p.argCount == 0)
            engine.run(p.name);
    }
    return 0;
}
