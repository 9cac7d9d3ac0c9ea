#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrune {

// The first byte from `p` on that is below 0x20 or above 0x7F, or `end`: where a run of
// printable ASCII ends, and nearly all text a server sends is such runs between control
// sequences. Sixteen bytes a step where SSE2 is there (every x86-64), a byte a step elsewhere.
inline const std::uint8_t* FindControlOrHigh(const std::uint8_t* p, const std::uint8_t* end) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // As signed bytes those above 0x7F are negative, so one comparison finds both kinds.
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, space)));
        if (found != 0) {
            return p + std::countr_zero(found);
        }
        p += 16;
    }
#endif
    while (p < end && *p >= 0x20 && *p < 0x80) {
        ++p;
    }
    return p;
}

// The first byte from `p` on that is below 0x20, or `end`: where a run of text beyond ASCII
// ends, as a control byte ends it.
inline const std::uint8_t* FindControl(const std::uint8_t* p, const std::uint8_t* end) {
#if defined(__SSE2__)
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Unsigned: a byte is at most 0x1F exactly when the smaller of it and 0x1F is itself.
        const auto found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes)));
        if (found != 0) {
            return p + std::countr_zero(found);
        }
        p += 16;
    }
#endif
    while (p < end && *p >= 0x20) {
        ++p;
    }
    return p;
}

// Bytes below 0x100 as characters of four bytes each, stored unaligned at `out`.
inline void WidenBytes(std::uint8_t* out, const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = bytes[i];
        std::memcpy(out + i * sizeof c, &c, sizeof c);
    }
}

}  // namespace kestrune
