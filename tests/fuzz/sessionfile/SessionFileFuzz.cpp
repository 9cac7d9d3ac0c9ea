// Reads arbitrary bytes as a session file into a fresh session. A load either succeeds or fails
// with the reader's own error numbers; whatever it read must then survive the writer: saving it
// and reading the saved file back gives the same file again.
//
//   cmake --preset fuzz && cmake --build --preset fuzz --target kestrune_fuzz_sessionfile
//   build/fuzz/bin/kestrune_fuzz_sessionfile -max_total_time=300
//   -dict=tests/fuzz/sessionfile/sessionfile.dict
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Error.h"
#include "core/persistence/SessionFileWriter.h"
#include "core/session/Session.h"
#include "core/session/SessionFileBinding.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

const std::string& InputPath() {
    // One scratch file per fuzzing process, removed when libFuzzer ends the run normally, so
    // repeated runs do not fill /tmp.
    static const std::string path = [] {
        std::atexit([] { std::remove(InputPath().c_str()); });
        return "/tmp/kestrune-fuzz-sessionfile-" + std::to_string(::getpid());
    }();
    return path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr);
    Check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrune;
    WriteFile(InputPath(), std::string(reinterpret_cast<const char*>(data), size));

    Session session;
    try {
        LoadSessionFile(InputPath(), session);
    } catch (const Error& e) {
        Check(e.number == kErrSessionFileRead || e.number == kErrSessionFileParse);
        return 0;
    }
    const std::string written = SessionFileWriter::BuildText(SessionFileBinding(session));
    WriteFile(InputPath(), written);
    Session again;
    LoadSessionFile(InputPath(), again);  // must not throw
    Check(SessionFileWriter::BuildText(SessionFileBinding(again)) == written);
    return 0;
}
