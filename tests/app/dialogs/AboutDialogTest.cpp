#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "RecordingServices.h"
#include "app/shell/AboutDialog.h"

namespace kestrune {
namespace {

TEST(AboutCredits, WrapsLongLinesAtTheLastBlankWithin37) {
    const QString a36(36, QLatin1Char('a'));
    const QString a60(60, QLatin1Char('x'));
    const QString blank37 = QStringLiteral("first part") + QLatin1Char(' ') + QString(26, 'y');
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        {a36, {a36}},
        {a60, {a60.left(37), a60.mid(37)}},
        {blank37, {QStringLiteral("first part"), QString(26, 'y')}},
        {QStringLiteral("one||two"), {"one", "", "two"}},
        {QStringLiteral("the quick brown fox jumps over the lazy dog and runs far away"),
         {"the quick brown fox jumps over the", "lazy dog and runs far away"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AboutDialog::creditLines(c.text), c.lines) << c.text.toStdString();
}

TEST(AboutCredits, HuesStepBy0085AtSaturation07) {
    EXPECT_EQ(AboutDialog::creditColor(0), qRgb(255, 77, 77));
    EXPECT_EQ(AboutDialog::creditColor(1), qRgb(255, 168, 77));
    // 12 x 0.085 = 1.02 wraps round to hue 0.02.
    EXPECT_EQ(AboutDialog::creditColor(12), qRgb(255, 98, 77));
}

TEST(AboutBox, LaysOutLabelsWithHalfHeightGapsAndSharedFirstHue) {
    AboutDialog box(nullptr, QStringLiteral("alpha|beta||gamma"));
    const auto& labels = box.creditLabels();
    ASSERT_EQ(labels.size(), 3);
    const int h = box.labelHeight();
    EXPECT_EQ(labels[0]->text(), "alpha");
    EXPECT_EQ(labels[0]->y(), 0);
    EXPECT_EQ(labels[1]->y(), h);
    EXPECT_EQ(labels[2]->y(), 2 * h + h / 2);
    EXPECT_TRUE(labels[0]->styleSheet().contains("#ff4d4d"));
    EXPECT_TRUE(labels[1]->styleSheet().contains("#ff4d4d"));
    EXPECT_TRUE(labels[2]->styleSheet().contains("#ffa84d"));
    EXPECT_EQ(box.scrollFrame()->height(), labels[2]->y() + h);
    EXPECT_EQ(box.versionLabel()->text(), "Version 1.3.0");
    EXPECT_EQ(box.windowTitle(), "About Kestrune");
    EXPECT_EQ(box.scrollTimer()->interval(), 30);
}

TEST(AboutBox, ScrollsUpOnePixelPerTickAndStartsAgainFromBelow) {
    AboutDialog box(nullptr, QStringLiteral("one|two"));
    box.scrollTimer()->stop();
    QWidget* scroll = box.scrollFrame();
    const int clip = box.clipFrame()->height();
    ASSERT_EQ(scroll->y(), clip);
    box.tick();
    EXPECT_EQ(scroll->y(), clip - 1);
    // Up to and including the tick that takes the bottom edge above the top of the window.
    const int ticks = clip + scroll->height();
    for (int i = 1; i <= ticks; ++i)
        box.tick();
    EXPECT_EQ(scroll->y() + scroll->height(), -1);
    box.tick();
    EXPECT_EQ(scroll->y(), clip);
}

TEST(AboutBox, DoubleClickOpensTheSiteAndEscapeCloses) {
    test::RecordingServices services;
    qputenv("KESTRUNE_SITE_ADDRESS", "http://example.test");
    AboutDialog box;
    box.show();
    QTest::mouseDClick(box.clipFrame(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(services.calls.empty());
    QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(services.calls, std::vector<std::string>{"open http://example.test/kestrune"});
    EXPECT_TRUE(box.okButton()->isDefault());
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    qunsetenv("KESTRUNE_SITE_ADDRESS");
}

}  // namespace
}  // namespace kestrune
