// kestrune_login_server NAME PASSWORD: the login test server for one client, to try the desktop
// program against by hand. Prints its port, then the outcome of the login and the lines the
// client sent, with the password's line masked.
#include <cstdio>
#include <iostream>
#include <string>

#include "support/LoginServer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kestrune_login_server NAME PASSWORD\n";
        return 2;
    }
    kestrune::test::LoginServer server(argv[1], argv[2]);
    std::cout << "port " << server.port() << std::endl;
    server.Start(std::chrono::minutes(5));
    const std::string outcome = server.WaitOutcome(std::chrono::minutes(5));
    std::cout << "outcome " << (outcome.empty() ? "none" : outcome) << std::endl;
    int index = 0;
    for (const std::string& line : server.Lines()) {
        std::cout << "line " << ++index << ": "
                  << (line == argv[2] ? std::string("(the password)") : line) << std::endl;
    }
    return outcome == "welcome" ? 0 : 1;
}
