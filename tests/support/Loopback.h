#pragma once
// The socket plumbing the loopback test servers share.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <thread>

namespace kestrune::test {

// A TCP socket listening on 127.0.0.1 at a port the kernel picks, stored in `port`. Throws
// std::runtime_error naming the call that failed.
int ListenOnLoopback(int backlog, std::uint16_t& port, bool reuseAddress = false);

// A pipe whose write end wakes a server thread out of its poll; both ends close on exec.
void OpenWakePipe(int (&fds)[2]);

// Wakes the server thread through `wakePipe`, waits for it, and closes every descriptor of
// `fds` that is open.
void StopServer(const int (&wakePipe)[2], std::thread& thread, std::initializer_list<int> fds);

// Sends all of `bytes`; false once the peer has gone.
bool SendAll(int fd, std::string_view bytes);

}  // namespace kestrune::test
