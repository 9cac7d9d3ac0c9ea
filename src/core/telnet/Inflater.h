#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kestrune {

// The receiving end of MCCP2 (telnet option 86): a zlib stream that starts after the server's
// IAC SB 86 IAC SE and runs until zlib's end of stream, after which the bytes are plain again.
class Inflater {
public:
    // At most this much comes out of one Inflate call, so a small compressed chunk that expands
    // to a great deal of text is handled a piece at a time.
    static constexpr std::size_t kMaxOutput = 64 * 1024;

    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Begins a compressed stream; the bytes after the start marker go to Inflate.
    void Start();
    // Back to plain, forgetting any stream and error (a new connection).
    void Reset();
    bool Active() const { return active_; }
    // Set when the stream was corrupt: zlib's description of the problem. The stream is over.
    const std::string& Error() const { return error_; }

    // Inflates from the front of `input` into `out` (appended), taking what it used off
    // `input`. Returns true when more output may be waiting for another call without new input.
    // At the end of the compressed stream Active() becomes false and `input` keeps the plain
    // bytes that follow it.
    bool Inflate(std::string_view& input, std::string& out);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    bool active_ = false;
    std::string error_;
};

}  // namespace kestrune
