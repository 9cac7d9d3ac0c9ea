// libvterm's side of the whole-process replay comparison: reads a file and hands its content to
// an 80 x 25 libvterm screen in writes of 4096 bytes, as a client reading a socket would (one
// write of many megabytes overruns libvterm's stack), lines pushed off the top kept in an
// 8192-line history as a client keeps them, then prints the first row. `--utf8` reads the file
// as UTF-8.
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Scrollback {
    static constexpr std::size_t kLines = 8192;
    std::vector<std::vector<VTermScreenCell>> lines =
        std::vector<std::vector<VTermScreenCell>>(kLines);
    std::size_t next = 0;

    static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
        auto* self = static_cast<Scrollback*>(user);
        self->lines[self->next].assign(cells, cells + cols);
        self->next = (self->next + 1) % kLines;
        return 1;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool utf8 = argc == 3 && std::string_view(argv[1]) == "--utf8";
    if (argc != 2 && !utf8) {
        std::fprintf(stderr, "usage: kestrune_vterm_replay [--utf8] FILE\n");
        return 2;
    }
    std::ifstream in(argv[argc - 1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kestrune_vterm_replay: cannot read %s\n", argv[argc - 1]);
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Scrollback scrollback;
    VTermScreenCallbacks callbacks{};
    callbacks.sb_pushline = &Scrollback::PushLine;
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, utf8 ? 1 : 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_set_callbacks(screen, &callbacks, &scrollback);
    vterm_screen_reset(screen, 1);
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
        vterm_input_write(vt, bytes.data() + at, std::min(kChunk, bytes.size() - at));
    }
    char row[4 * 80 + 1];
    const VTermRect rect{0, 1, 0, 80};
    const std::size_t n = vterm_screen_get_text(screen, row, sizeof row - 1, rect);
    row[n] = '\0';
    std::printf("%s\n", row);
    vterm_free(vt);
    return 0;
}
