#include "core/telnet/Inflater.h"

#include <zlib.h>

namespace kestrune {

struct Inflater::Stream {
    z_stream z{};
    bool initialised = false;

    void End() {
        if (initialised) {
            inflateEnd(&z);
            initialised = false;
        }
    }
    ~Stream() { End(); }
};

Inflater::Inflater() : stream_(std::make_unique<Stream>()) {}

Inflater::~Inflater() = default;

void Inflater::Start() {
    stream_->End();
    stream_->z = z_stream{};
    error_.clear();
    if (inflateInit(&stream_->z) != Z_OK) {
        error_ = "zlib could not start";
        return;
    }
    stream_->initialised = true;
    active_ = true;
}

void Inflater::Reset() {
    stream_->End();
    active_ = false;
    error_.clear();
}

bool Inflater::Inflate(std::string_view& input, std::string& out) {
    if (!active_) {
        return false;
    }
    z_stream& z = stream_->z;
    const std::size_t start = out.size();
    out.resize(start + kMaxOutput);
    // zlib does not write through next_in; its interface predates const.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    z.avail_out = static_cast<uInt>(kMaxOutput);
    const int result = inflate(&z, Z_SYNC_FLUSH);
    const std::size_t produced = kMaxOutput - z.avail_out;
    out.resize(start + produced);
    input.remove_prefix(input.size() - z.avail_in);
    switch (result) {
        case Z_OK:
            return z.avail_out == 0;
        case Z_BUF_ERROR:  // nothing more to do until more input arrives
            return false;
        case Z_STREAM_END:
            stream_->End();
            active_ = false;
            return false;
        default:
            error_ = z.msg != nullptr ? z.msg : "error " + std::to_string(result);
            stream_->End();
            active_ = false;
            input = {};
            return false;
    }
}

}  // namespace kestrune
