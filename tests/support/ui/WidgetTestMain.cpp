#include "database/drivers/PostgresEnvironment.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The main of the widget and application tests: a real application object on
// the offscreen platform, and preferences and data folders moved to test
// locations. Like the program, they start by clearing the variables libpq
// would read.
int main(int argc, char** argv)
{
    vorn::PostgresEnvironment::clear();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VornTests"));
    QApplication::setApplicationName(QStringLiteral("VornTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
