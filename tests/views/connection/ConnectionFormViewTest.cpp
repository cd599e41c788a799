#include "ConnectionFormFixture.h"

#include "utilities/UuidText.h"
#include "models/ConnectionGroup.h"
#include "views/connection/ConnectionLabelPicker.h"
#include "views/connection/ConnectionListView.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTimeZone>

namespace vorn {
namespace {

using namespace std::chrono_literals;

class ConnectionFormViewTest : public test::ConnectionFormFixture {
protected:
    static QString shownMessage(const ConnectionFormView& form)
    {
        QStringList messages;
        for (const QLabel* label : form.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&form) && label != &form.testResult() && label->text().endsWith(u'.'))
                messages << label->text();
        }
        return messages.join(u'|');
    }
};

TEST_F(ConnectionFormViewTest, BadInputIsAnsweredAtItsFieldAndNothingIsWritten)
{
    struct Case {
        const char* what;
        DatabaseType type;
        QString name, host, port, file;
        QString messages;
    };
    const QList<Case> cases = {
        {"nothing typed", DatabaseType::postgres, "", "", "", "",
         "Enter a name.|Enter a host.|The port must be a whole number from 1 to 65535."},
        {"blank name", DatabaseType::mysql, "   ", "db", "3306", "", "Enter a name."},
        {"port 0", DatabaseType::mariadb, "A", "db", "0", "", "The port must be a whole number from 1 to 65535."},
        {"port 65536", DatabaseType::postgres, "A", "db", "65536", "",
         "The port must be a whole number from 1 to 65535."},
        {"port with a fraction", DatabaseType::postgres, "A", "db", "54.5", "",
         "The port must be a whole number from 1 to 65535."},
        {"port in words", DatabaseType::postgres, "A", "db", "five", "",
         "The port must be a whole number from 1 to 65535."},
        {"blank host", DatabaseType::postgres, "A", "  ", "5432", "", "Enter a host."},
        {"no file", DatabaseType::sqlite, "A", "", "", "", "Choose a database file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectionFormView& form = newForm(c.type);
        typeInto(form.nameField(), c.name);
        if (c.type == DatabaseType::sqlite) {
            typeInto(form.fileField(), c.file);
        } else {
            typeInto(form.hostField(), c.host);
            typeInto(form.portField(), c.port);
            typeInto(form.passwordField(), QStringLiteral("typed secret"));
        }
        form.chooseIconFile(QStringLiteral(":/icons/SQLite.png"));
        click(form.testButton());
        EXPECT_EQ(shownMessage(form), c.messages);
        EXPECT_FALSE(form.testResult().isVisible()) << "no test was run";
        click(form.saveButton());
        EXPECT_EQ(shownMessage(form), c.messages);
        EXPECT_EQ(view->openFlowPage(), &form);
        EXPECT_FALSE(stored(form.connectionId()));
        EXPECT_FALSE(IconStorageService::shared().getIconURL(uuidText(form.connectionId()) + QStringLiteral(".png")));
        if (test::TestEnvironment::hasSecretService())
            EXPECT_FALSE(storedPassword(form.connectionId()));
        view->closeFlow();
    }
}

TEST_F(ConnectionFormViewTest, ANewConnectionIsSavedWithTheFormsValuesLastInItsGroup)
{
    VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
    const ConnectionGroup group{QUuid::createUuid(), QStringLiteral("Shop"), false, QDateTime::currentDateTimeUtc(), 0};
    manager->saveGroup(group);
    Connection earlier;
    earlier.id = QUuid::createUuid();
    earlier.name = QStringLiteral("Earlier");
    earlier.createdAt = QDateTime::currentDateTimeUtc();
    earlier.groupId = group.id;
    earlier.sortOrder = 7;
    manager->saveConnection(earlier);
    show();

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ConnectionFormView& form = newForm(DatabaseType::mariadb);
    EXPECT_EQ(form.portField().text(), QStringLiteral("3306"));
    EXPECT_EQ(form.tlsChoice().currentText(), QStringLiteral("Disable"));
    typeInto(form.nameField(), QStringLiteral("  Orders  "));
    typeInto(form.hostField(), QStringLiteral("db.example.com"));
    typeInto(form.portField(), QStringLiteral("3307"));
    typeInto(form.userField(), QStringLiteral("app"));
    typeInto(form.passwordField(), QStringLiteral("pä:ss/word"));
    typeInto(form.databaseField(), QStringLiteral("orders"));
    choose(form.tlsChoice(), QStringLiteral("Require"));
    choose(form.groupChoice(), QStringLiteral("Shop"));
    choose(form.labelPicker().choices(), QStringLiteral("Staging"));
    const QUuid id = form.connectionId();
    click(form.saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->openFlowPage() == nullptr; }, 15000));

    const std::optional<Connection> saved = stored(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, QStringLiteral("Orders"));
    EXPECT_EQ(saved->type, DatabaseType::mariadb);
    EXPECT_EQ(saved->host, QStringLiteral("db.example.com"));
    EXPECT_EQ(saved->port, 3307);
    EXPECT_EQ(saved->username, QStringLiteral("app"));
    EXPECT_EQ(saved->database, QStringLiteral("orders"));
    EXPECT_EQ(saved->sslMode, SSLMode::require);
    EXPECT_EQ(saved->groupId, group.id);
    EXPECT_EQ(saved->sortOrder, 8);
    EXPECT_EQ(saved->label, ConnectionLabel::staging);
    EXPECT_EQ(saved->pageSize, 1000);
    EXPECT_GE(saved->createdAt, before);
    EXPECT_FALSE(saved->customIconFilename);
    EXPECT_EQ(storedPassword(id), QStringLiteral("pä:ss/word"));
    EXPECT_TRUE(view->isShowingConnectionList());
    EXPECT_TRUE(view->findChildren<QMessageBox*>().isEmpty());
}

TEST_F(ConnectionFormViewTest, EachTypeOffersItsOwnTlsModesAndStartsFromASafeOne)
{
    struct Case {
        DatabaseType type;
        QStringList modes;
        QString first;
    };
    for (const Case& c : {Case{DatabaseType::postgres, {"Disable", "Prefer", "Require"}, "Prefer"},
                          Case{DatabaseType::mysql, {"Disable", "Require"}, "Disable"},
                          Case{DatabaseType::mariadb, {"Disable", "Require"}, "Disable"}}) {
        ConnectionFormView& form = newForm(c.type);
        QStringList modes;
        for (int i = 0; i < form.tlsChoice().count(); ++i)
            modes << form.tlsChoice().itemText(i);
        EXPECT_EQ(modes, c.modes);
        EXPECT_EQ(form.tlsChoice().currentText(), c.first);
        EXPECT_EQ(form.portField().text(), QString::number(defaultPort(c.type)));
        view->closeFlow();
    }
}

TEST_F(ConnectionFormViewTest, AnEditChangesTheRecordAsStoredNowAndLeavesThePasswordAloneWhenNoneIsTyped)
{
    VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
    const ConnectionGroup group{QUuid::createUuid(), QStringLiteral("Later"), false, QDateTime::currentDateTimeUtc(), 0};
    manager->saveGroup(group);
    Connection other;
    other.id = QUuid::createUuid();
    other.name = QStringLiteral("Other");
    other.createdAt = QDateTime::currentDateTimeUtc();
    other.groupId = group.id;
    other.sortOrder = 3;
    manager->saveConnection(other);
    Connection original;
    original.id = QUuid::createUuid();
    original.name = QStringLiteral("Shop");
    original.type = DatabaseType::postgres;
    original.host = QStringLiteral("old.example.com");
    original.port = 5432;
    original.username = QStringLiteral("app");
    original.createdAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4), QTimeZone::utc());
    original.pageSize = 250;
    original.sortOrder = 4;
    original.sslMode = SSLMode::require;
    original.customLabel = QStringLiteral("Mine");
    manager->saveConnection(original);
    keychainIds << original.id;
    test::await(KeychainService::savePassword(QStringLiteral("stored secret"), original.id));
    show();

    view->editConnection(original);
    ConnectionFormView& form = this->form();
    EXPECT_TRUE(form.isEdit());
    EXPECT_TRUE(form.passwordField().text().isEmpty()) << "the stored password is never read into the form";
    EXPECT_EQ(form.tlsChoice().currentText(), QStringLiteral("Require"));
    EXPECT_EQ(form.labelPicker().customLabel(), QStringLiteral("Mine"));
    typeInto(form.hostField(), QStringLiteral("new.example.com"));
    // The database window changes the page size while the form is open.
    ConnectionManager(nullptr).savePageSize(original.id, 500);
    click(form.saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->openFlowPage() == nullptr; }, 15000));

    Connection expected = original;
    expected.host = QStringLiteral("new.example.com");
    expected.pageSize = 500;
    EXPECT_EQ(stored(original.id), expected);
    EXPECT_EQ(storedPassword(original.id), QStringLiteral("stored secret"));

    view->editConnection(*stored(original.id));
    typeInto(this->form().passwordField(), QStringLiteral("new secret"));
    choose(this->form().groupChoice(), QStringLiteral("Later"));
    click(this->form().saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->openFlowPage() == nullptr; }, 15000));
    EXPECT_EQ(storedPassword(original.id), QStringLiteral("new secret"));
    EXPECT_EQ(stored(original.id)->groupId, group.id);
    EXPECT_EQ(stored(original.id)->sortOrder, 4) << "last in the group it moved to";
    EXPECT_EQ(stored(original.id)->createdAt, original.createdAt);
}

TEST_F(ConnectionFormViewTest, TheIconIsCopiedOnSaveOnlyAndTheTypePictureRemovesIt)
{
    const QString image = folder.filePath(QStringLiteral("logo.png"));
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(image));
    const QString notAnImage = folder.filePath(QStringLiteral("notes.png"));
    QFile text(notAnImage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    ConnectionFormView& cancelled = newForm(DatabaseType::sqlite);
    const QUuid cancelledId = cancelled.connectionId();
    cancelled.chooseIconFile(image);
    click(child<QAbstractButton>(cancelled, QStringLiteral("cancel")));
    EXPECT_FALSE(IconStorageService::shared().getIconURL(uuidText(cancelledId) + QStringLiteral(".png")));
    EXPECT_FALSE(stored(cancelledId));

    ConnectionFormView& form = newForm(DatabaseType::sqlite);
    const QUuid id = form.connectionId();
    typeInto(form.nameField(), QStringLiteral("Local"));
    typeInto(form.fileField(), folder.filePath(QStringLiteral("local.db")));
    form.chooseIconFile(notAnImage);
    EXPECT_EQ(shownMessage(form), QStringLiteral("Choose an image file."));
    form.chooseIconFile(image);
    EXPECT_EQ(shownMessage(form), QString());
    click(form.saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->openFlowPage() == nullptr; }, 15000));
    const std::optional<Connection> saved = stored(id);
    ASSERT_TRUE(saved && saved->customIconFilename);
    EXPECT_EQ(saved->filePath, folder.filePath(QStringLiteral("local.db")));
    const std::optional<QString> iconPath = IconStorageService::shared().getIconURL(*saved->customIconFilename);
    ASSERT_TRUE(iconPath);
    EXPECT_EQ(QImage(*iconPath).size(), QSize(20, 10));

    view->editConnection(*saved);
    this->form().useTypePicture();
    click(this->form().saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->openFlowPage() == nullptr; }, 15000));
    EXPECT_FALSE(stored(id)->customIconFilename);
    EXPECT_FALSE(QFileInfo::exists(*iconPath));
}

TEST_F(ConnectionFormViewTest, TheLabelPickerGivesNoneAFixedLabelOrACustomText)
{
    struct Case {
        QString choice, customText;
        std::optional<ConnectionLabel> label;
        std::optional<QString> customLabel;
    };
    const QList<Case> cases = {
        {"None", "", std::nullopt, std::nullopt},
        {"Production", "", ConnectionLabel::production, std::nullopt},
        {"Local", "", ConnectionLabel::local, std::nullopt},
        {"Custom…", "  QA box  ", std::nullopt, QStringLiteral("QA box")},
        {"Custom…", "   ", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.toStdString() + " " + c.customText.toStdString());
        ConnectionFormView& form = newForm(DatabaseType::sqlite);
        const QUuid id = form.connectionId();
        typeInto(form.nameField(), QStringLiteral("Labelled"));
        typeInto(form.fileField(), folder.filePath(QStringLiteral("labelled.db")));
        choose(form.labelPicker().choices(), c.choice);
        EXPECT_EQ(form.labelPicker().customField().isVisible(), c.choice == QStringLiteral("Custom…"));
        if (!c.customText.isEmpty())
            typeKeys(form.labelPicker().customField(), c.customText);
        click(form.saveButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->openFlowPage() == nullptr; }, 15000));
        const std::optional<Connection> saved = stored(id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->label, c.label);
        EXPECT_EQ(saved->customLabel, c.customLabel);

        view->editConnection(*saved);
        EXPECT_EQ(this->form().labelPicker().label(), c.label);
        EXPECT_EQ(this->form().labelPicker().customLabel(), c.customLabel);
        view->closeFlow();
    }
}

TEST_F(ConnectionFormViewTest, AUrlFillsInANewFormAndAnythingElseIsRefused)
{
    struct Case {
        QString url;
        std::optional<DatabaseType> type;  // nothing: refused
        QString name, host, port, user, password, database, file;
    };
    const QList<Case> cases = {
        {"postgres://app:s%3Acret%40x@db.example.com:6543/shop", DatabaseType::postgres, "shop", "db.example.com",
         "6543", "app", "s:cret@x", "shop", ""},
        {"PostgreSQL://db.example.com", DatabaseType::postgres, "db.example.com", "db.example.com", "5432", "", "", "", ""},
        {"mysql://root@10.0.0.5/", DatabaseType::mysql, "10.0.0.5", "10.0.0.5", "3306", "root", "", "", ""},
        {"mariadb://u:p@maria:3307/sales", DatabaseType::mariadb, "sales", "maria", "3307", "u", "p", "sales", ""},
        {"sqlite:///var/data/app%20data.db", DatabaseType::sqlite, "app data.db", "", "", "", "", "", "/var/data/app data.db"},
        {"http://example.com/", std::nullopt},
        {"just some words", std::nullopt},
        {"", std::nullopt},
        {"postgres://db.example.com:70000/shop", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        QTest::mouseClick(&view->newConnectionButton(), Qt::LeftButton);
        click(child<QAbstractButton>(*view->openFlowPage(), QStringLiteral("importFromURL")));
        auto* import = qobject_cast<ImportURLView*>(view->openFlowPage());
        ASSERT_TRUE(import);
        typeKeys(import->urlField(), c.url);
        click(import->importButton());
        if (!c.type) {
            EXPECT_EQ(view->openFlowPage(), import);
            EXPECT_TRUE(import->message().isVisible());
            EXPECT_EQ(import->message().text(), QStringLiteral("Not a connection URL (postgres://, postgresql://, "
                                                               "mysql://, mariadb:// or sqlite://)."));
            EXPECT_TRUE(manager->connections().isEmpty());
            view->closeFlow();
            continue;
        }
        ConnectionFormView& form = this->form();
        EXPECT_FALSE(form.isEdit());
        EXPECT_EQ(form.nameField().text(), c.name);
        if (*c.type == DatabaseType::sqlite) {
            EXPECT_EQ(form.fileField().text(), c.file);
        } else {
            EXPECT_EQ(form.hostField().text(), c.host);
            EXPECT_EQ(form.portField().text(), c.port);
            EXPECT_EQ(form.userField().text(), c.user);
            EXPECT_EQ(form.passwordField().text(), c.password);
            EXPECT_EQ(form.databaseField().text(), c.database);
        }
        EXPECT_EQ(child<QLabel>(form, QStringLiteral("heading")).text(),
                  QStringLiteral("New %1 Connection").arg(toString(*c.type)));
        EXPECT_TRUE(manager->connections().isEmpty()) << "nothing is saved before Save";
        view->closeFlow();
    }
}

TEST_F(ConnectionFormViewTest, EditFromTheListOpensTheFormOfThatConnection)
{
    Connection saved;
    saved.id = QUuid::createUuid();
    saved.name = QStringLiteral("Listed");
    saved.type = DatabaseType::sqlite;
    saved.filePath = folder.filePath(QStringLiteral("listed.db"));
    saved.createdAt = QDateTime::currentDateTimeUtc();
    manager->saveConnection(saved);
    show();
    ConnectionListView& list = view->connectionList();
    const QModelIndex row = list.model()->index(0, 0);
    list.setCurrentIndex(row);
    const QPoint point = list.visualRect(row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, list.viewport()->mapToGlobal(point));
    QApplication::sendEvent(list.viewport(), &event);
    QAction* edit = nullptr;
    for (QMenu* menu : list.findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (menu->isVisible() && action->text() == QStringLiteral("Edit…"))
                edit = action;
        }
    }
    ASSERT_TRUE(edit);
    edit->trigger();
    ConnectionFormView& form = this->form();
    EXPECT_TRUE(form.isEdit());
    EXPECT_EQ(form.nameField().text(), QStringLiteral("Listed"));
    EXPECT_EQ(form.fileField().text(), *saved.filePath);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

constexpr const char* withoutSecretServiceMarker = "VORN_TEST_FORM_WITHOUT_SECRET_SERVICE";

// Run again as a child process whose session bus address leads nowhere, so
// no Secret Service answers; the child does the saving and checks the store,
// the parent what the child printed.
TEST_F(ConnectionFormViewTest, WithoutASecretServiceTheRecordIsSavedWithAWarningAndThePasswordGoesNowhere)
{
    const QString password = QStringLiteral("child-only-secret-7Qx");
    if (qEnvironmentVariableIsSet(withoutSecretServiceMarker)) {
        ConnectionFormView& form = newForm(DatabaseType::postgres);
        const QUuid id = form.connectionId();
        typeInto(form.nameField(), QStringLiteral("No keyring"));
        typeInto(form.hostField(), QStringLiteral("db.example.com"));
        typeInto(form.userField(), QStringLiteral("app"));
        typeInto(form.passwordField(), password);
        click(form.saveButton());
        QMessageBox* warning = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (warning = view->findChild<QMessageBox*>(QStringLiteral("saveWarning"))) != nullptr; },
            30000));
        QString keychainText;
        try {
            test::await(KeychainService::savePassword(password, id));
        } catch (const KeychainError& error) {
            keychainText = error.description();
        }
        ASSERT_FALSE(keychainText.isEmpty()) << "the keychain must fail here";
        EXPECT_EQ(warning->text(),
                  QStringLiteral("The connection was saved, but its password was not: ") + keychainText);
        const std::optional<Connection> saved = stored(id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->name, QStringLiteral("No keyring"));
        EXPECT_FALSE(fileText(preferences.filePath()).isEmpty());
        EXPECT_FALSE(fileText(preferences.filePath()).contains(password.toUtf8()));
        EXPECT_FALSE(fileText(debugLogPath()).contains(password.toUtf8()));
        EXPECT_TRUE(fileText(debugLogPath()).contains("Password not saved for PostgreSQL db.example.com:5432"));
        EXPECT_FALSE(shownTexts(*view).join(u'\n').contains(password));
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/vorn-bus"));
    environment.insert(QString::fromLatin1(withoutSecretServiceMarker), QStringLiteral("1"));
    environment.remove(QStringLiteral("VORN_TEST_SECRET_SERVICE"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    EXPECT_FALSE(output.contains(password.toUtf8())) << output.toStdString();
}

}  // namespace
}  // namespace vorn
