/*
 * Checks that the dark and light modes change the application's palette, and that the system mode
 * brings back the window colour found at the start.
 */
#include "app/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

namespace vorn {
namespace {

bool looksDark()
{
    // Lightness runs from 0 to 255, so 128 splits dark from light in the middle.
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

TEST(AppearanceTest, TheModeSetsTheApplicationsLook)
{
    const QPalette desktop = QApplication::palette();
    QWidget widget;

    Appearance::apply(QStringLiteral("dark"));
    // Lets pending events run before the widget's own palette is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(looksDark());
    EXPECT_LT(widget.palette().color(QPalette::Base).lightness(), 128);
    EXPECT_GT(widget.palette().color(QPalette::Text).lightness(), 128);
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));

    Appearance::apply(QStringLiteral("light"));
    EXPECT_FALSE(looksDark());

    Appearance::apply(QStringLiteral("system"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), desktop.color(QPalette::Window));
}

}  // namespace
}  // namespace vorn
