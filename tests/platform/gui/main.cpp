#include <gtest/gtest.h>

#include <QGuiApplication>

// The clipboard needs a GUI application; the tests run it on the offscreen platform (also when
// the test list is gathered at build time, without the test's environment).
int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
