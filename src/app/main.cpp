#include "app/VornApp.h"
#include "database/drivers/PostgresEnvironment.h"
#include "models/AppSettings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before any thread starts: nothing but the saved connection steers a connection.
    vorn::PostgresEnvironment::clear();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vorn"));
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    QApplication::setDesktopFileName(QStringLiteral("vorn"));
    // Windows come and go; the application decides when to quit.
    QApplication::setQuitOnLastWindowClosed(false);

    vorn::VornApp app(vorn::AppSettings::shared());
    QObject::connect(&app, &vorn::VornApp::quitRequested, &application, &QApplication::quit, Qt::QueuedConnection);
    app.start(QApplication::arguments());
    return application.exec();
}
