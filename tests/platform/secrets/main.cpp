#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <vector>

// The keyring test must not reach the user's own keyring or bus: the whole run starts again
// under a D-Bus session bus of its own, which ends with it (and takes the daemon along).
// Listing the tests needs no bus.
int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    }
    if (!listing && std::getenv("KESTRUNE_KEYRING_TEST_BUS") == nullptr) {
        ::setenv("KESTRUNE_KEYRING_TEST_BUS", "1", 1);
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        args.insert(args.end(), argv, argv + argc);
        args.push_back(nullptr);
        ::execvp("dbus-run-session", args.data());
        // No dbus-run-session: the tests run without a bus of their own and say why they skip.
        ::setenv("KESTRUNE_KEYRING_TEST_BUS", "none", 1);
    }
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
