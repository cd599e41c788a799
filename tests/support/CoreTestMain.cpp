#include "database/drivers/PostgresEnvironment.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The main of the core folders' tests. Core code uses Qt Gui for colours,
// fonts and images, so the application object is a QGuiApplication on the
// offscreen platform; core tests link no widgets, so a widget include in
// core code fails to build. Preferences and data folders move to test
// locations. Like the program, they start by clearing the variables libpq
// would read.
int main(int argc, char** argv)
{
    vorn::PostgresEnvironment::clear();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("VornTests"));
    QGuiApplication::setApplicationName(QStringLiteral("VornTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
