#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kestrune::test {

// The sending end of MCCP2 for test servers: one zlib stream, flushed after every piece so that
// the client can inflate each piece as it arrives.
class Deflater {
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The compressed bytes for `plain`; `finish` ends the stream (zlib's end of stream).
    std::string Compress(std::string_view plain, bool finish = false);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

}  // namespace kestrune::test
