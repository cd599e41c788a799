#pragma once

#include "services/ConnectionManager.h"
#include "services/IconStorageService.h"
#include "services/KeychainError.h"
#include "services/KeychainService.h"
#include "utilities/DebugLog.h"
#include "views/connection/ConnectionFormView.h"
#include "views/connection/ConnectionSelectionView.h"
#include "views/connection/ImportURLView.h"

#include "support/AwaitTask.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn::test {

// A loopback socket that listens and never accepts: the system completes
// the handshake, and then nothing is ever said. Closed at once, its port is
// one on which nothing listens.
class SilentListener {
public:
    SilentListener()
        : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_socket, 16);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return m_port; }
    void close()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }

private:
    int m_socket;
    int m_port = 0;
};

// The connection chooser in a window of its own over a temporary store, with
// the diagnostic log moved to a temporary file; forms are reached the way a
// user reaches them, by clicking.
class ConnectionFormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousLog = debugLogPath();
        setDebugLogPath(folder.filePath(QStringLiteral("debug.log")));
        show();
    }
    void TearDown() override
    {
        view.reset();
        setDebugLogPath(m_previousLog);
        if (!TestEnvironment::hasSecretService())
            return;
        for (const QUuid& id : std::as_const(keychainIds)) {
            try {
                await(KeychainService::deletePassword(id));
            } catch (const KeychainError&) {
            }
        }
    }

    void show()
    {
        view.reset();
        manager = std::make_unique<ConnectionManager>();
        view = std::make_unique<ConnectionSelectionView>(*manager);
        view->resize(800, 640);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    template <typename T>
    static T& child(const QWidget& parent, const QString& name)
    {
        T* found = parent.findChild<T*>(name);
        if (!found)
            throw std::runtime_error("no child " + name.toStdString());
        return *found;
    }

    // New Connection, then the type's button.
    ConnectionFormView& newForm(DatabaseType type)
    {
        QTest::mouseClick(&view->newConnectionButton(), Qt::LeftButton);
        QWidget* chooser = view->openFlowPage();
        QTest::mouseClick(&child<QAbstractButton>(*chooser, toString(type)), Qt::LeftButton);
        return form();
    }
    ConnectionFormView& form() const
    {
        auto* shown = qobject_cast<ConnectionFormView*>(view->openFlowPage());
        if (!shown)
            throw std::runtime_error("no form is open");
        keychainIds.append(shown->connectionId());
        return *shown;
    }

    static void typeInto(QLineEdit& field, const QString& text)
    {
        field.setFocus();
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Backspace);
        typeKeys(field, text);
    }
    // Key presses for each character, also those QTest has no key for.
    static void typeKeys(QWidget& widget, const QString& text)
    {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(&widget, &press);
            QApplication::sendEvent(&widget, &release);
        }
    }
    static void choose(QComboBox& box, const QString& text)
    {
        const int index = box.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box.setCurrentIndex(index);
        Q_EMIT box.activated(index);
    }
    static void click(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }

    // The record as a new manager reads it from the store.
    static std::optional<Connection> stored(const QUuid& id)
    {
        const ConnectionManager reader;
        for (const Connection& connection : reader.connections()) {
            if (connection.id == id)
                return connection;
        }
        return std::nullopt;
    }
    static std::optional<QString> storedPassword(const QUuid& id)
    {
        try {
            return await(KeychainService::loadPassword(id));
        } catch (const KeychainError& error) {
            if (error.isItemNotFound())
                return std::nullopt;
            throw;
        }
    }
    // Test Connection is done when its button takes presses again.
    static bool waitForResult(ConnectionFormView& form)
    {
        return QTest::qWaitFor([&] { return form.testButton().isEnabled(); }, 15000);
    }
    int debugLogLines(const QString& text) const
    {
        return int(QString::fromUtf8(fileText(debugLogPath())).count(text));
    }
    static QByteArray fileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every text the window shows: labels, fields that are not masked,
    // buttons, combo boxes and message boxes.
    static QStringList shownTexts(const QWidget& window)
    {
        QStringList texts;
        for (const QLabel* label : window.findChildren<QLabel*>())
            texts << label->text();
        for (const QLineEdit* field : window.findChildren<QLineEdit*>()) {
            if (field->echoMode() == QLineEdit::Normal)
                texts << field->text();
            texts << field->displayText();
        }
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
            texts << button->text();
        for (const QComboBox* box : window.findChildren<QComboBox*>())
            texts << box->currentText();
        return texts;
    }

    QTemporaryDir folder;
    TemporaryPreferences preferences;
    std::unique_ptr<ConnectionManager> manager;
    std::unique_ptr<ConnectionSelectionView> view;
    mutable QList<QUuid> keychainIds;

private:
    QString m_previousLog;
};

}  // namespace vorn::test
