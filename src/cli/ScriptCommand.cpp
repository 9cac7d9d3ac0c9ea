#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "base/text/Convert.h"
#include "cli/Commands.h"
#include "vbscript/Engine.h"

namespace kestrune::cli {

namespace {

namespace vbs = kestrune::vbscript;

constexpr const char* kHelp =
    "usage: kestrune-cli script FILE.vbs [ARG...]\n"
    "Runs a VBScript file's top-level code. WScript.Echo prints its arguments, WScript.Arguments\n"
    "holds ARG..., WScript.Quit N ends the run with exit status N. An unhandled error prints\n"
    "the script host's error report and a last line \"error N\" on standard error (status 1).\n";

// WScript.Arguments: Item(i) (the default member), Count, Length, For Each.
class ArgumentList : public vbs::Dispatch {
public:
    explicit ArgumentList(std::vector<std::u16string> items) : items_(std::move(items)) {}

    // The ids returned here are the ones invoke tests: 1 for Item, 2 for both Count and Length.
    vbs::DispId memberId(std::u16string_view name) override {
        if (vbs::namesEqual(name, u"Item"))
            return 1;
        if (vbs::namesEqual(name, u"Count") || vbs::namesEqual(name, u"Length"))
            return 2;
        return vbs::kUnknownMember;
    }

    vbs::Variant invoke(vbs::DispId id, vbs::InvokeKind kind, vbs::Args& args) override {
        // The list is read-only to scripts, so assignments are refused before the id is looked at.
        if (kind == vbs::InvokeKind::Let || kind == vbs::InvokeKind::Set) {
            vbs::raiseError(vbs::errors::kNoSuchMember);
        }
        if (id == 2) {
            vbs::checkArgCount(args, 0, 0);
            return vbs::Variant(static_cast<std::int32_t>(items_.size()));
        }
        // Every id other than 2 lands here, which is how the default member comes to act as Item.
        vbs::checkArgCount(args, 1, 1);
        const std::int32_t i = vbs::toLong(args[0]);
        // Indexes start at 0: with arguments "a" and "b", Item(1) gives "b" and Item(2) raises the
        // error. The negative test must come first, since the cast would turn -1 into a huge
        // index.
        if (i < 0 || static_cast<std::size_t>(i) >= items_.size()) {
            vbs::raiseError(vbs::errors::kSubscriptOutOfRange);
        }
        return vbs::Variant(items_[static_cast<std::size_t>(i)]);
    }

    std::vector<vbs::Variant> enumerate() override { return {items_.begin(), items_.end()}; }
    std::u16string typeName() const override { return u"IArguments2"; }

private:
    std::vector<std::u16string> items_;
};

// The WScript object scripts see. It holds one ArgumentList, made at construction, and hands out
// that same list on each use of WScript.Arguments.
class WScriptObject : public vbs::Dispatch {
public:
    WScriptObject(std::u16string scriptPath, std::vector<std::u16string> args)
        : path_(std::move(scriptPath)), arguments_(vbs::makeRef<ArgumentList>(std::move(args))) {}

    vbs::DispId memberId(std::u16string_view name) override {
        // The order is tied to the case labels in invoke: a member's id is its position here plus
        // one, so Quit, at index 2, is case 3. A new name goes at the end, and the loop bound
        // below has to grow with it.
        static const char16_t* const names[] = {u"Echo",       u"Arguments",      u"Quit",
                                                u"ScriptName", u"ScriptFullName", u"Name"};
        for (int i = 0; i < 6; ++i) {
            if (vbs::namesEqual(name, names[i]))
                return i + 1;
        }
        return vbs::kUnknownMember;
    }

    vbs::Variant invoke(vbs::DispId id, vbs::InvokeKind kind, vbs::Args& args) override {
        if (kind == vbs::InvokeKind::Let || kind == vbs::InvokeKind::Set) {
            vbs::raiseError(vbs::errors::kNoSuchMember);
        }
        switch (id) {
            case 1:
                echo(args);
                return {};
            case 2:
                if (args.size() == 0)
                    return vbs::Variant(arguments_);
                // WScript.Arguments(0) arrives as one call with an argument, so it is passed on to
                // the list's default member and yields the first item.
                return arguments_->invoke(vbs::kDefaultMember, vbs::InvokeKind::Get, args);
            case 3: {
                vbs::checkArgCount(args, 0, 1);
                std::cout.flush();
                // Thrown rather than returned, so that the script stops at once however deep the
                // call is; runScript catches it and returns the code. Quit without an argument
                // gives 0.
                throw vbs::ScriptQuit(args.has(0) ? vbs::toLong(args[0]) : 0);
            }
            case 4: {
                // "dir/a.vbs" gives "a.vbs"; a path without a slash is returned whole.
                const auto slash = path_.find_last_of(u'/');
                return vbs::Variant(slash == std::u16string::npos ? path_
                                                                  : path_.substr(slash + 1));
            }
            case 5:
                return vbs::Variant(path_);
            case 6:
            case vbs::kDefaultMember:
                return vbs::Variant(u"Windows Script Host");
            default:
                vbs::raiseError(vbs::errors::kNoSuchMember);
        }
    }

    std::u16string typeName() const override { return u"Object"; }

private:
    static void echo(vbs::Args& args) {
        std::u16string line;
        for (std::size_t i = 0; i < args.size(); ++i) {
            // The space is added before the missing-argument test, so an omitted argument still
            // takes its place: Echo "a",,"b" prints a and b with two spaces between them.
            if (i > 0)
                line += u' ';
            const vbs::Variant& v = args[i];
            if (v.isMissing())
                continue;
            // Null is spelled out here and never reaches toString.
            line += v.isNull() ? std::u16string(u"Null") : vbs::toString(v);
        }
        std::cout << text::Utf16ToUtf8(line) << '\n';
    }

    std::u16string path_;
    vbs::Ref<ArgumentList> arguments_;
};

// Script files are UTF-8 when they decode as such (a BOM is dropped), otherwise the
// single-byte code page the original platform read them in.
std::u16string decodeScript(const std::string& bytes) {
    std::string_view view(bytes);
    if (view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    std::u16string decoded = text::Utf8ToUtf16(view);
    // A replacement character in the decoded text means a malformed sequence, unless the file
    // itself contains that character, encoded as EF BF BD. So "caf" followed by the lone byte E9
    // is read again as Windows-1252 and ends in "é", while a valid UTF-8 file that holds U+FFFD
    // stays as decoded.
    if (decoded.find(u'\xFFFD') != std::u16string::npos &&
        view.find("\xEF\xBF\xBD") == std::string_view::npos) {
        return text::Windows1252ToUtf16(view);
    }
    return decoded;
}

// The script host's report: source [" at line: " L " column: " C], the line's text and the
// description on lines of their own.
std::string errorReport(const vbs::ErrorInfo& e) {
    std::u16string report = e.source;
    // The position is given only when both numbers are known (above 0); empty parts are left out
    // together with their line break.
    if (e.line > 0 && e.column > 0) {
        report += u" at line: " + vbs::widen(std::to_string(e.line)) + u" column: " +
                  vbs::widen(std::to_string(e.column));
    }
    if (!e.sourceLine.empty())
        report += u"\n" + e.sourceLine;
    if (!e.description.empty())
        report += u"\n" + e.description;
    return text::Utf16ToUtf8(report) + "\n";
}

}  // namespace

int runScript(const Args& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kHelp;
        return 0;
    }
    if (args.empty())
        return fail("no FILE.vbs given", 2);
    // Binary mode keeps the bytes unchanged for decodeScript, which has to judge the encoding
    // itself.
    std::ifstream in(args[0], std::ios::binary);
    if (!in)
        return fail("cannot read '" + args[0] + "'");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<std::u16string> scriptArgs;
    for (std::size_t i = 1; i < args.size(); ++i)
        scriptArgs.push_back(text::Utf8ToUtf16(args[i]));

    vbs::Engine engine;
    engine.host().msgBox = [](const std::u16string& prompt, int, const std::u16string&) {
        std::cout << text::Utf16ToUtf8(prompt) << '\n';
        return 1;  // vbOK
    };
    engine.host().inputBox = [](const std::u16string& prompt, const std::u16string&,
                                const std::u16string& deflt) -> std::optional<std::u16string> {
        // The prompt has no line break after it, so it is flushed to be visible before the read
        // waits.
        std::cout << text::Utf16ToUtf8(prompt) << ' ' << std::flush;
        std::string line;
        // End of input returns no value, which is kept apart from an empty line: that one takes
        // the default.
        if (!std::getline(std::cin, line))
            return std::nullopt;
        // Input with CR LF line ends leaves a CR behind; without this, an empty line would not
        // count as empty and the default would be missed.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line.empty() ? deflt : text::Utf8ToUtf16(line);
    };
    engine.addObject(
        u"WScript", vbs::makeRef<WScriptObject>(text::Utf8ToUtf16(args[0]), std::move(scriptArgs)));
    try {
        if (!engine.addCode(decodeScript(bytes))) {
            // Flushed first, so that what the script echoed comes out ahead of the error report
            // when both streams go to the same place.
            std::cout.flush();
            std::cerr << errorReport(engine.error()) << "error " << engine.error().number << '\n';
            return 1;
        }
    } catch (const vbs::ScriptQuit& quit) {
        std::cout.flush();
        return quit.exitCode;
    }
    return 0;
}

}  // namespace kestrune::cli
