// A small local game server for trying the desktop program and for its flood check. It greets
// each client with coloured text, answers every line it receives, and on "flood N" (or with
// --flood N at start) sends N megabytes of coloured lines as fast as the client takes them,
// still reading and answering input meanwhile; "password" asks for one with the server echoing
// (so the client hides it); "unicode" sends wide characters, emoji and combining marks in UTF-8;
// "quit" says goodbye and hangs up. Every line
// received is also written to standard output, so a script can see what the client sent.
//
//   kestrune_demo_server [--port 4000] [--flood MB]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kGreeting =
    "\x1b[1;33mWelcome to the Kestrune demo server!\x1b[0m\r\n"
    "\x1b[36mType \x1b[1;37mlook\x1b[0;36m, \x1b[1;37mcolours\x1b[0;36m, \x1b[1;37mcolours256"
    "\x1b[0;36m, \x1b[1;37mgradient\x1b[0;36m or \x1b[1;37mflood 5"
    "\x1b[0;36m (megabytes).\x1b[0m\r\n> ";

std::string colourChart() {
    std::string out = "\r\n";
    for (int bg = 40; bg <= 47; ++bg) {
        for (int fg = 30; fg <= 37; ++fg) {
            out += "\x1b[" + std::to_string(fg) + ";" + std::to_string(bg) + "m " +
                   std::to_string(fg) + " ";
        }
        out += "\x1b[1m";
        for (int fg = 30; fg <= 37; ++fg) {
            out += "\x1b[" + std::to_string(fg) + "m*";
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

// The 256 palette: the 16 colours, the 6x6x6 cube as six blocks of 36, the 24 greys.
std::string chart256() {
    std::string out = "\r\n";
    auto swatch = [&out](int i) { out += "\x1b[48;5;" + std::to_string(i) + "m  "; };
    for (int i = 0; i < 16; ++i) {
        swatch(i);
    }
    out += "\x1b[0m\r\n";
    for (int row = 0; row < 6; ++row) {
        for (int block = 0; block < 6; ++block) {
            for (int k = 0; k < 6; ++k) {
                swatch(16 + block * 36 + row * 6 + k);
            }
            out += "\x1b[0m ";
        }
        out += "\r\n";
    }
    for (int i = 232; i < 256; ++i) {
        swatch(i);
    }
    return out + "\x1b[0m\r\n";
}

// True-colour gradients, one character per step, and a line of each text flag.
std::string gradient() {
    std::string out = "\r\n";
    for (int band = 0; band < 3; ++band) {
        for (int i = 0; i < 96; ++i) {
            const int v = i * 255 / 95;
            const int r = band == 0 ? v : band == 1 ? 255 - v : 0;
            const int g = band == 1 ? v : band == 2 ? 255 - v : 0;
            const int b = band == 2 ? v : band == 0 ? 255 - v : 0;
            out += "\x1b[48;2;" + std::to_string(r) + ";" + std::to_string(g) + ";" +
                   std::to_string(b) + "m ";
        }
        out += "\x1b[0m\r\n";
    }
    out +=
        "\x1b[1mbold\x1b[22m \x1b[2mfaint\x1b[22m \x1b[3mitalic\x1b[23m \x1b[4munderline"
        "\x1b[24m \x1b[5mblink\x1b[25m \x1b[7mreverse\x1b[27m \x1b[9mstrike\x1b[29m "
        "\x1b[38;5;208morange 208\x1b[39m \x1b[38:2::255:105:180mpink (colon form)\x1b[0m\r\n";
    return out;
}

// UTF-8 text of every width: CJK and Hangul (two cells each), emoji, combining marks, coloured
// wide characters, and a long line of wide characters the terminal wraps, to re-wrap on a resize.
std::string unicodeText() {
    std::string out =
        "\r\n\x1b[1;33m\u6f22\u5b57\u3068\u304b\u306a\x1b[0m (Japanese)  "
        "\x1b[36m\u4e2d\u6587\u5b57\u7b26\x1b[0m (Chinese)  "
        "\x1b[32m\ud55c\uad6d\uc5b4\x1b[0m (Korean)\r\n"
        "Emoji: \U0001F600 \U0001F409 \U0001F3F0 \u2615 \U0001F468\u200d\U0001F469"
        " \u2603\ufe0f end\r\n"
        "Marks: e\u0301 a\u0308 n\u0303 o\u0302\u0323 "
        "\x1b[48;5;24m\x1b[38;5;226m\u6587\u5b57 on blue\x1b[0m | "
        "\x1b[38;2;255;105;180m\u2500\u2500 box \u2502\x1b[0m|\r\n"
        "Ruler:  0123456789012345678901234567890123456789\r\n"
        "Mixed:  ab\u4e2dcd\u6587ef\U0001F600gh|\r\n";
    out += "\x1b[35m";
    for (int i = 0; i < 60; ++i) {
        static const char* const kGlyphs[] = {"\u4e00", "\u4e8c", "\u4e09", "\u56db", "\u4e94"};
        out += kGlyphs[i % 5];
    }
    return out + "\x1b[0m<-end\r\n";
}

std::string answer(const std::string& line, long long* floodBytes) {
    if (line == "look") {
        return "\r\n\x1b[1;32mThe Town Square\x1b[0m\r\nA fountain splashes here. Exits: "
               "\x1b[1;36mnorth\x1b[0m, \x1b[1;36meast\x1b[0m.\r\n\x1b[31mA red dragon\x1b[0m "
               "sleeps by the well.\r\n> ";
    }
    if (line == "colours" || line == "colors") {
        return colourChart() + "> ";
    }
    if (line == "colours256") {
        return chart256() + "> ";
    }
    if (line == "gradient") {
        return gradient() + "> ";
    }
    if (line == "unicode") {
        return unicodeText() + "> ";
    }
    if (line == "password") {
        // IAC WILL ECHO (RFC 857): the server echoes, so the client shows nothing of what is typed.
        return "\r\nPassword: \xff\xfb\x01";
    }
    if (line == "quit") {
        return "\r\nGoodbye.\r\n";
    }
    if (line.rfind("flood ", 0) == 0) {
        *floodBytes += std::atoll(line.c_str() + 6) * 1024 * 1024;
        return {};
    }
    return "\r\nYou said: \x1b[1;35m" + line + "\x1b[0m\r\n> ";
}

// One flood line: about 80 bytes with colour changes, numbered so a screenshot shows progress.
std::string floodLine(long long n) {
    const int colour = 31 + static_cast<int>(n % 7);
    return "\x1b[" + std::to_string(colour) + "mline " + std::to_string(n) +
           "\x1b[0m the quick brown fox jumps over the lazy dog \x1b[1;34m0123456789\x1b[0m\r\n";
}

void serve(int fd, long long floodBytes) {
    std::string out = kGreeting;
    std::string in;
    enum class Telnet { Text, Command, Option, Sub, SubIac } telnet = Telnet::Text;
    long long lineNo = 0;
    bool quitting = false;
    bool askedPassword = false;
    for (;;) {
        if (quitting && out.empty()) {
            return;  // "quit": the goodbye has gone out, the server hangs up
        }
        while (out.size() < 65536 && floodBytes > 0) {
            const std::string line = floodLine(lineNo++);
            out += line;
            floodBytes -= static_cast<long long>(line.size());
            if (floodBytes <= 0) {
                out += "\r\n\x1b[1;32mFlood finished.\x1b[0m\r\n> ";
                std::printf("flood queued: %lld lines\n", lineNo);
                std::fflush(stdout);
            }
        }
        pollfd p{fd, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
        if (poll(&p, 1, -1) < 0) {
            return;
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[4096];
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                return;
            }
            // Telnet commands (RFC 854: IAC, a command, an option for the negotiations) and
            // subnegotiations (IAC SB ... IAC SE, RFC 855) are not text.
            for (ssize_t i = 0; i < n; ++i) {
                const auto byte = static_cast<unsigned char>(buf[i]);
                switch (telnet) {
                    case Telnet::Text:
                        if (byte == 0xFF) {
                            telnet = Telnet::Command;
                        } else {
                            in.push_back(static_cast<char>(byte));
                        }
                        break;
                    case Telnet::Command:
                        telnet = byte == 0xFA                     ? Telnet::Sub
                                 : (byte >= 0xFB && byte <= 0xFE) ? Telnet::Option
                                                                  : Telnet::Text;
                        break;
                    case Telnet::Option:
                        telnet = Telnet::Text;
                        break;
                    case Telnet::Sub:
                        telnet = byte == 0xFF ? Telnet::SubIac : Telnet::Sub;
                        break;
                    case Telnet::SubIac:
                        telnet = byte == 0xF0 ? Telnet::Text : Telnet::Sub;
                        break;
                }
            }
            for (std::size_t eol; (eol = in.find('\n')) != std::string::npos;) {
                std::string line = in.substr(0, eol);
                in.erase(0, eol + 1);
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                std::printf("received: %s\n", line.c_str());
                std::fflush(stdout);
                if (askedPassword) {
                    // IAC WONT ECHO: the client echoes again.
                    out += "\xff\xfc\x01\r\nPassword accepted.\r\n> ";
                    askedPassword = false;
                    continue;
                }
                askedPassword = line == "password";
                out += answer(line, &floodBytes);
                quitting = quitting || line == "quit";
            }
        }
        if ((p.revents & POLLOUT) && !out.empty()) {
            const ssize_t n = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN) {
                return;
            }
            if (n > 0) {
                out.erase(0, static_cast<std::size_t>(n));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    int port = 4000;
    long long floodMb = 0;
    // Options come in pairs; a lone word (such as --help) gets the usage text.
    const bool paired = argc % 2 == 1;
    for (int i = 1; paired && i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            port = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--flood") == 0) {
            floodMb = std::atoll(argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--flood MB]\n", argv[0]);
            return 2;
        }
    }
    if (!paired) {
        std::fprintf(stderr, "usage: %s [--port N] [--flood MB]\n", argv[0]);
        return 2;
    }
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener, 4) != 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::signal(SIGCHLD, SIG_IGN);  // finished clients are reaped by the system
    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        // Every client gets a process of its own, so two session windows can play at once.
        if (fork() == 0) {
            close(listener);
            serve(client, floodMb * 1024 * 1024);
            close(client);
            _exit(0);
        }
        close(client);
    }
}
