#include "app/VornApp.h"
#include "models/AppSettings.h"

#include <QApplication>

int main(int argc, char** argv)
{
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
