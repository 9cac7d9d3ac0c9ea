#include "support/Deflater.h"

#include <zlib.h>

#include <stdexcept>

namespace kestrune::test {

struct Deflater::Stream {
    z_stream z{};
};

Deflater::Deflater() : stream_(std::make_unique<Stream>()) {
    if (deflateInit(&stream_->z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw std::runtime_error("deflateInit failed");
    }
}

Deflater::~Deflater() {
    deflateEnd(&stream_->z);
}

std::string Deflater::Compress(std::string_view plain, bool finish) {
    z_stream& z = stream_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    std::string out;
    char buffer[16384];
    int result = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = deflate(&z, finish ? Z_FINISH : Z_SYNC_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0 || (finish && result != Z_STREAM_END));
    return out;
}

}  // namespace kestrune::test
