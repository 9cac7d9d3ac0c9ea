// Feeds arbitrary bytes to the session decoder in each encoding, in reads whose sizes the input
// chooses, with flushes (prompt ends) and CHARSET agreement in between, and checks what the
// session relies on: the text is always valid UTF-8, at most one unfinished character is held,
// and where the reads are cut does not change the text. What comes out is then encoded back.
//
//   cmake --preset fuzz && cmake --build --preset fuzz --target kestrune_fuzz_encoding
//   build/fuzz/bin/kestrune_fuzz_encoding -max_total_time=300
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text/Encoding.h"
#include "base/text/Utf.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrune::text;
    if (size < 2) {
        return 0;
    }
    const Encoding encoding = kEncodings[data[0] % kEncodings.size()];
    const bool agreed = data[0] / kEncodings.size() % 2 == 1;
    const std::size_t readBase = 1 + data[1] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    SessionDecoder whole(encoding);
    whole.SetUtf8Agreed(agreed);
    std::string expected;
    whole.Decode(bytes, expected);
    whole.Flush(expected);
    Check(IsUtf8(expected));
    Check(whole.Held() == 0);

    SessionDecoder pieces(encoding);
    pieces.SetUtf8Agreed(agreed);
    std::string text;
    std::size_t step = 0;
    for (std::size_t at = 0; at < bytes.size(); ++step) {
        const std::size_t n = std::min(bytes.size() - at, readBase * (1 + step % 4));
        pieces.Decode(bytes.substr(at, n), text);
        Check(pieces.Held() <= 3);
        at += n;
    }
    pieces.Flush(text);
    Check(text == expected);
    Check(pieces.SawNonUtf8() == whole.SawNonUtf8());

    // A flush after every read (a prompt ending each) still leaves valid text.
    SessionDecoder prompts(encoding);
    std::string flushed;
    for (std::size_t at = 0; at < bytes.size(); at += readBase) {
        prompts.Decode(bytes.substr(at, readBase), flushed);
        prompts.Flush(flushed);
    }
    Check(IsUtf8(flushed));

    // Single-byte code pages give back the bytes they read; UTF-8 gives back the text as it is.
    const EncodeResult back = EncodeText(expected, encoding);
    if (encoding == Encoding::Windows1252 || encoding == Encoding::Iso88591 ||
        encoding == Encoding::Cp437) {
        Check(!back.unencodable && back.bytes == bytes);
    } else {
        Check(!back.unencodable && back.bytes == expected);
    }
    return 0;
}
