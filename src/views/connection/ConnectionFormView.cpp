/*
 * Builds, checks, tests and saves one connection record. The constructors all end in a private one
 * that creates the widgets for the record's type and then fills them; from there the user's
 * changes live in the widgets and m_iconChange, while m_connection stays as it was at the start.
 * Test and save both validate first, merge the fields into a copy of m_connection and hand it to a
 * static coroutine. The coroutines own copies of what they need and hold the form by QPointer, so
 * closing the form does not stop them, and they touch it only after checking that pointer.
 */
#include "views/connection/ConnectionFormView.h"

#include "database/DatabaseDriverFactory.h"
#include "database/DatabaseErrorMessage.h"
#include "services/ConnectionManager.h"
#include "services/IconStorageService.h"
#include "services/KeychainError.h"
#include "services/KeychainService.h"
#include "utilities/DebugLog.h"
#include "views/connection/ConnectionLabelPicker.h"
#include "views/connection/FieldMessage.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {

constexpr qint64 newConnectionPageSize = 1000;

// The id exists before the form opens, so the record, the keychain entry and the icon of the first
// save can all be tied to it.
Connection newConnection(DatabaseType type)
{
    Connection connection;
    connection.id = QUuid::createUuid();
    connection.type = type;
    connection.port = defaultPort(type);
    connection.createdAt = QDateTime::currentDateTimeUtc();
    connection.pageSize = newConnectionPageSize;
    // PostgreSQL uses TLS where the server offers it; MySQL and MariaDB
    // have no such middle mode, so a new one starts without.
    connection.sslMode = type == DatabaseType::postgres ? SSLMode::prefer : SSLMode::disable;
    return connection;
}

// The URL's password is left out of the record; the constructor that takes a URL puts it into the
// password field instead.
Connection connectionFromURL(const ConnectionURL& url)
{
    Connection connection = newConnection(url.type);
    connection.host = url.host;
    connection.port = url.type == DatabaseType::sqlite ? 0 : url.port;
    connection.database = url.database;
    connection.username = url.username;
    connection.filePath = url.filePath;
    // The database names the connection best, then the host, then the file: "shop" on "db1"
    // becomes "shop", no database gives "db1", and /data/a.db gives "a.db". With none of them the
    // name stays empty and validate asks for one.
    if (!url.database.isEmpty())
        connection.name = url.database;
    else if (!url.host.isEmpty())
        connection.name = url.host;
    else if (url.filePath)
        connection.name = QFileInfo(*url.filePath).fileName();
    return connection;
}

// Where the outcome goes in the diagnostic log: never the password.
QString describe(const Connection& connection)
{
    if (connection.type == DatabaseType::sqlite)
        return toString(connection.type) + u' ' + connection.sqliteFilePath();
    return QStringLiteral("%1 %2:%3").arg(toString(connection.type), connection.host).arg(connection.port);
}

// A failed certificate check says how to connect without TLS.
QString testFailureText(const QString& driverText, SSLMode mode)
{
    // With TLS disabled the advice would be pointless, so the driver's text goes through
    // unchanged, as does one that does not mention a certificate.
    if (mode == SSLMode::disable || !driverText.contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
        return driverText;
    return driverText + QStringLiteral("\nThe server's certificate could not be verified against the system's "
                                       "trusted certificates. To connect without TLS, choose \"Disable\".");
}

// The page size is the database window's to change, also while a save waits
// for the keychain.
Connection withStoredPageSize(const ConnectionManager& manager, Connection connection)
{
    // A connection whose id is not stored comes back unchanged.
    for (const Connection& stored : manager.connections()) {
        if (stored.id == connection.id)
            connection.pageSize = stored.pageSize;
    }
    return connection;
}

// Answers -1 when the group holds no other connection, so the caller's + 1 starts it at 0; orders
// 0, 1 and 4 give 4, and the next is 5. Connections without a group count as one group, since two
// empty optionals compare equal. The connection being saved is left out so that its own old order
// does not count.
qint64 lastSortOrderIn(const ConnectionManager& manager, const std::optional<QUuid>& groupId, const QUuid& except)
{
    qint64 last = -1;
    for (const Connection& connection : manager.connections()) {
        if (connection.groupId == groupId && connection.id != except)
            last = std::max(last, connection.sortOrder);
    }
    return last;
}

}  // namespace

ConnectionFormView::ConnectionFormView(ConnectionManager& manager, Connection connection, bool isEdit, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_connection(std::move(connection)), m_isEdit(isEdit)
{
    setObjectName(QStringLiteral("connectionForm"));
    // build must come first, because fill writes into the widgets it creates.
    build();
    fill();
}

ConnectionFormView::ConnectionFormView(ConnectionManager& manager, DatabaseType type, QWidget* parent)
    : ConnectionFormView(manager, newConnection(type), false, parent)
{
}

ConnectionFormView::ConnectionFormView(ConnectionManager& manager, const Connection& connection, QWidget* parent)
    : ConnectionFormView(manager, connection, true, parent)
{
}

ConnectionFormView::ConnectionFormView(ConnectionManager& manager, const ConnectionURL& url, QWidget* parent)
    : ConnectionFormView(manager, connectionFromURL(url), false, parent)
{
    // An SQLite form has no password field. A password set here counts like a typed one, so save
    // stores it in the keychain.
    if (m_password)
        m_password->setText(url.password);
}

// Listens to textEdited, which fires for the user's typing but not for setText, so filling the
// form does not count as an edit. The message gets a row of its own under the field; fields that
// validate does not check pass null.
QLineEdit* ConnectionFormView::addField(QFormLayout& form, const QString& label, QLineEdit* field, QLabel* message)
{
    form.addRow(label, field);
    if (message)
        form.addRow(QString(), message);
    connect(field, &QLineEdit::textEdited, this, &ConnectionFormView::formEdited);
    return field;
}

void ConnectionFormView::build()
{
    // The type is fixed for the life of the form and decides which fields exist. The pointers of
    // the other kind stay null, and the later methods test m_file or m_password to tell the two
    // apart.
    const bool sqlite = m_connection.type == DatabaseType::sqlite;
    auto* heading = new QLabel(
        (m_isEdit ? QStringLiteral("Edit %1 Connection") : QStringLiteral("New %1 Connection")).arg(toString(m_connection.type)),
        this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(18);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);

    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_nameMessage = makeFieldMessage(fields);
    m_name = addField(*form, QStringLiteral("Name:"), new QLineEdit(fields), m_nameMessage);
    m_name->setObjectName(QStringLiteral("name"));

    if (sqlite) {
        m_fileMessage = makeFieldMessage(fields);
        m_file = new QLineEdit(fields);
        m_file->setObjectName(QStringLiteral("file"));
        auto* choose = new QPushButton(QStringLiteral("Choose…"), fields);
        choose->setObjectName(QStringLiteral("chooseFile"));
        connect(choose, &QPushButton::clicked, this, &ConnectionFormView::chooseFile);
        // This field shares its row with a button, so it cannot go through addField and needs its
        // own connection to formEdited.
        connect(m_file, &QLineEdit::textEdited, this, &ConnectionFormView::formEdited);
        auto* row = new QHBoxLayout;
        row->addWidget(m_file, 1);
        row->addWidget(choose);
        form->addRow(QStringLiteral("File:"), row);
        form->addRow(QString(), m_fileMessage);
    } else {
        m_hostMessage = makeFieldMessage(fields);
        m_host = addField(*form, QStringLiteral("Host:"), new QLineEdit(fields), m_hostMessage);
        m_host->setObjectName(QStringLiteral("host"));
        m_portMessage = makeFieldMessage(fields);
        m_port = addField(*form, QStringLiteral("Port:"), new QLineEdit(fields), m_portMessage);
        m_port->setObjectName(QStringLiteral("port"));
        m_user = addField(*form, QStringLiteral("User:"), new QLineEdit(fields), nullptr);
        m_user->setObjectName(QStringLiteral("user"));
        m_password = addField(*form, QStringLiteral("Password:"), new QLineEdit(fields), nullptr);
        m_password->setObjectName(QStringLiteral("password"));
        m_password->setEchoMode(QLineEdit::Password);
        // An empty field means two things: on an edit, the stored password, which save leaves
        // alone and test loads from the keychain; on a new connection, no password.
        if (m_isEdit)
            m_password->setPlaceholderText(QStringLiteral("Unchanged"));
        m_database = addField(*form, QStringLiteral("Database:"), new QLineEdit(fields), nullptr);
        m_database->setObjectName(QStringLiteral("database"));
        m_tls = new QComboBox(fields);
        m_tls->setObjectName(QStringLiteral("tls"));
        // Each item carries its mode as data, so fill and formConnection go by the value and not
        // by the position in a list that depends on the type.
        for (SSLMode mode : supportedSSLModes(m_connection.type))
            m_tls->addItem(toString(mode), int(mode));
        // activated fires only when the user picks an item, not when fill sets the index.
        connect(m_tls, &QComboBox::activated, this, &ConnectionFormView::formEdited);
        form->addRow(QStringLiteral("TLS:"), m_tls);
    }

    m_labelPicker = new ConnectionLabelPicker(fields);
    connect(m_labelPicker, &ConnectionLabelPicker::changed, this, &ConnectionFormView::formEdited);
    form->addRow(QStringLiteral("Label:"), m_labelPicker);

    m_icon = new QLabel(fields);
    m_icon->setFixedSize(32, 32);
    // An image of any size is stretched to the fixed square of 32 by 32.
    m_icon->setScaledContents(true);
    m_iconMessage = makeFieldMessage(fields);
    auto* chooseIcon = new QPushButton(QStringLiteral("Choose Image…"), fields);
    chooseIcon->setObjectName(QStringLiteral("chooseIcon"));
    auto* typePicture = new QPushButton(QStringLiteral("Use Type Picture"), fields);
    typePicture->setObjectName(QStringLiteral("typePicture"));
    connect(chooseIcon, &QPushButton::clicked, this, &ConnectionFormView::chooseIcon);
    connect(typePicture, &QPushButton::clicked, this, &ConnectionFormView::useTypePicture);
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(m_icon);
    iconRow->addWidget(chooseIcon);
    iconRow->addWidget(typePicture);
    iconRow->addStretch();
    form->addRow(QStringLiteral("Icon:"), iconRow);
    form->addRow(QString(), m_iconMessage);

    m_group = new QComboBox(fields);
    m_group->setObjectName(QStringLiteral("group"));
    // This item carries no data, so formConnection reads an invalid QVariant from it and stores no
    // group. It must stay at index 0, where fill falls back to.
    m_group->addItem(QStringLiteral("None"));
    for (const ConnectionGroup& group : m_manager.sortedGroups())
        m_group->addItem(group.name, group.id);
    connect(m_group, &QComboBox::activated, this, &ConnectionFormView::formEdited);
    form->addRow(QStringLiteral("Group:"), m_group);

    auto* scroll = new QScrollArea(this);
    // The scroll area takes ownership of the fields widget, which was made without a parent.
    scroll->setWidget(fields);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    m_testResult = new QLabel(this);
    m_testResult->setObjectName(QStringLiteral("testResult"));
    // Messages from a driver may contain angle brackets, which the label's automatic detection
    // could take for markup.
    m_testResult->setTextFormat(Qt::PlainText);
    m_testResult->setWordWrap(true);
    m_testResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_testResult->setVisible(false);

    m_test = new QPushButton(QStringLiteral("Test Connection"), this);
    m_test->setObjectName(QStringLiteral("test"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    connect(m_test, &QPushButton::clicked, this, &ConnectionFormView::test);
    connect(cancel, &QPushButton::clicked, this, &ConnectionFormView::cancelled);
    connect(m_save, &QPushButton::clicked, this, &ConnectionFormView::save);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_test);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 20, 32, 20);
    layout->addWidget(heading);
    // Only the fields scroll; the test result and the buttons stay in view below them in a low
    // window.
    layout->addWidget(scroll, 1);
    layout->addWidget(m_testResult);
    layout->addLayout(buttons);
}

void ConnectionFormView::fill()
{
    m_name->setText(m_connection.name);
    if (m_file) {
        // A record without a file path may hold it in database. Saving moves it to filePath and
        // clears database.
        m_file->setText(m_connection.filePath.value_or(m_connection.database));
    } else {
        m_host->setText(m_connection.host);
        m_port->setText(QString::number(m_connection.port));
        m_user->setText(m_connection.username);
        m_database->setText(m_connection.database);
        // A stored mode that the type does not support is not found (-1) and selects the first
        // one, which a save then writes.
        const int mode = m_tls->findData(int(m_connection.sslMode));
        m_tls->setCurrentIndex(mode >= 0 ? mode : 0);
    }
    m_labelPicker->setSelection(m_connection.label, m_connection.customLabel);
    // A group that no longer exists gives -1, which max turns into 0, the "None" item.
    if (m_connection.groupId)
        m_group->setCurrentIndex(std::max(0, m_group->findData(*m_connection.groupId)));
    showIcon();
}

// Only a preview: no file or record changes until save. A newly chosen file comes first, then the
// picture of the type, then the icon the record has.
void ConnectionFormView::showIcon()
{
    std::optional<QImage> image;
    if (m_iconChange.sourceFile) {
        image = QImage(*m_iconChange.sourceFile);
    } else {
        // The custom name is dropped from a copy, because m_connection must keep describing the
        // record as it was opened.
        Connection shown = m_connection;
        if (m_iconChange.typePicture)
            shown.customIconFilename.reset();
        image = IconStorageService::shared().loadImage(shown);
    }
    m_icon->setPixmap(image ? QPixmap::fromImage(*image) : QPixmap());
}

void ConnectionFormView::chooseFile()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose a Database File"));
    // open returns at once, so the dialog outlives this method and has to delete itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Saving lets the user name a file that does not exist yet, as well as
    // pick one that does.
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Picking an existing database only takes its path, so a question about replacing the file
    // would mislead.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilters({QStringLiteral("SQLite databases (*.db *.sqlite *.sqlite3)"), QStringLiteral("All files (*)")});
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        // setText does not emit textEdited, hence the explicit call to formEdited after it.
        m_file->setText(QFileInfo(path).absoluteFilePath());
        formEdited();
    });
    dialog->open();
}

void ConnectionFormView::chooseIcon()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose an Icon"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.svg *.webp)"));
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, &ConnectionFormView::chooseIconFile);
    dialog->open();
}

void ConnectionFormView::chooseIconFile(const QString& path)
{
    // The image is really decoded, since the filter judges names only and lists formats Qt may
    // have no plugin for. A refused file leaves the earlier choice in place.
    if (QImageReader(path).read().isNull()) {
        showFieldMessage(*m_iconMessage, QStringLiteral("Choose an image file."));
        return;
    }
    showFieldMessage(*m_iconMessage, {});
    // Both members are set together, so a file and the type's picture are never chosen at once.
    // The absolute path still holds at save time, even if the working directory has changed.
    m_iconChange = {QFileInfo(path).absoluteFilePath(), false};
    showIcon();
}

void ConnectionFormView::useTypePicture()
{
    showFieldMessage(*m_iconMessage, {});
    m_iconChange = {std::nullopt, true};
    showIcon();
}

// Hides a result that no longer fits the fields. A running test is not stopped; it compares the
// count it was started with.
void ConnectionFormView::formEdited()
{
    ++m_generation;
    m_testResult->setVisible(false);
}

// Does not stop at the first mistake, so all messages are renewed in one go, and a field that is
// now right loses its old message.
bool ConnectionFormView::validate()
{
    const QString name = m_name->text().trimmed();
    showFieldMessage(*m_nameMessage, name.isEmpty() ? QStringLiteral("Enter a name.") : QString());
    bool valid = !name.isEmpty();
    if (m_file) {
        const bool hasFile = !m_file->text().trimmed().isEmpty();
        showFieldMessage(*m_fileMessage, hasFile ? QString() : QStringLiteral("Choose a database file."));
        // An SQLite form ends here, because its host and port fields are null.
        return valid && hasFile;
    }
    const bool hasHost = !m_host->text().trimmed().isEmpty();
    showFieldMessage(*m_hostMessage, hasHost ? QString() : QStringLiteral("Enter a host."));
    bool isNumber = false;
    // Text such as "abc", or a number too large for an int, clears isNumber; "0" and "70000" parse
    // but fail the range.
    const int port = m_port->text().trimmed().toInt(&isNumber);
    const bool portValid = isNumber && port >= 1 && port <= 65535;
    showFieldMessage(*m_portMessage,
                     portValid ? QString() : QStringLiteral("The port must be a whole number from 1 to 65535."));
    return valid && hasHost && portValid;
}

// Call it only after validate: a port that is no number would become 0, and an empty file field
// would not give a usable path. What has no field here, such as the id and the creation time,
// comes from m_connection. The password is not part of the record and travels separately.
Connection ConnectionFormView::formConnection() const
{
    Connection connection = m_connection;
    connection.name = m_name->text().trimmed();
    if (m_file) {
        // A relative path is resolved against the working directory now, so the stored one does
        // not depend on where the program starts next time.
        connection.filePath = QFileInfo(m_file->text().trimmed()).absoluteFilePath();
        connection.database.clear();
    } else {
        connection.host = m_host->text().trimmed();
        connection.port = m_port->text().trimmed().toInt();
        connection.username = m_user->text();
        connection.database = m_database->text().trimmed();
        connection.sslMode = SSLMode(m_tls->currentData().toInt());
    }
    connection.label = m_labelPicker->label();
    connection.customLabel = m_labelPicker->customLabel();
    const QVariant group = m_group->currentData();
    connection.groupId = group.isValid() ? std::optional<QUuid>(group.toUuid()) : std::nullopt;
    return connection;
}

void ConnectionFormView::save()
{
    // m_saving stays set until saveInOrder is done, so a second click cannot start another save
    // meanwhile.
    if (m_saving || !validate())
        return;
    Connection connection = formConnection();
    // An edit changes the record as it is stored now, so a page size the
    // database window saved meanwhile stays.
    const QList<Connection>& stored = m_manager.connections();
    const auto current = std::find_if(stored.begin(), stored.end(),
                                      [&](const Connection& saved) { return saved.id == connection.id; });
    if (current != stored.end()) {
        connection.pageSize = current->pageSize;
        // The icon name must come from the store too: m_connection is not updated after a save, so
        // a second save from the same form would otherwise bring back the old name.
        connection.customIconFilename = current->customIconFilename;
    }
    // A new connection, or one moved to another group, goes to the end: after orders 0 and 1 it
    // gets 2, and in an empty group 0. One that stays in its group keeps its place.
    if (current == stored.end() || current->groupId != connection.groupId)
        connection.sortOrder = lastSortOrderIn(m_manager, connection.groupId, connection.id) + 1;
    else
        connection.sortOrder = current->sortOrder;
    m_saving = true;
    m_save->setEnabled(false);
    const QString password = m_password ? m_password->text() : QString();
    // A QCoro task starts running at once and carries on after this method returns, without anyone
    // awaiting it.
    saveInOrder(this, &m_manager, connection, password, m_iconChange, m_isEdit);
}

// The manager is used before the first wait without a check, as save has just passed a live one.
// After the wait for the keychain both pointers may have become null. The other arguments are
// values, so they live as long as the coroutine.
QCoro::Task<void> ConnectionFormView::saveInOrder(QPointer<ConnectionFormView> form, QPointer<ConnectionManager> manager,
                                                  Connection connection, QString password, IconChange icon, bool isEdit)
{
    QStringList warnings;
    // The record goes first, so a keychain failure costs the password but not the connection.
    manager->saveConnection(connection);
    debugLog(QStringLiteral("Connection %1: %2").arg(isEdit ? QStringLiteral("changed") : QStringLiteral("saved"), describe(connection)));
    if (!password.isEmpty()) {
        try {
            co_await KeychainService::savePassword(password, connection.id);
        } catch (const KeychainError& error) {
            // The failure is only noted: the icon is still handled, and the text reaches the user
            // through the saved signal.
            warnings << QStringLiteral("The connection was saved, but its password was not: %1")
                            .arg(error.description());
            debugLog(QStringLiteral("Password not saved for %1: %2").arg(describe(connection), error.description()));
        }
    }
    if (manager) {
        const std::optional<QString> oldIcon = connection.customIconFilename;
        if (icon.sourceFile) {
            const std::optional<QString> copied = IconStorageService::shared().copyIcon(*icon.sourceFile, connection.id);
            if (copied) {
                connection.customIconFilename = copied;
                // A second save adds the icon name, which is known only once the copy exists. When
                // the copy fails, the record keeps its earlier icon.
                manager->saveConnection(withStoredPageSize(*manager, connection));
            } else {
                warnings << QStringLiteral("The icon could not be saved.");
            }
        } else if (icon.typePicture && oldIcon) {
            // The record drops the name before the file is deleted, so it does not point to a
            // missing file in between. Without a custom icon there is nothing to do.
            connection.customIconFilename.reset();
            manager->saveConnection(withStoredPageSize(*manager, connection));
            IconStorageService::shared().deleteIcon(*oldIcon);
        }
    }
    if (!form)
        co_return;
    // The form is made usable before the signal, and nothing touches it afterwards, because a
    // receiver may close and delete it.
    form->m_saving = false;
    form->m_save->setEnabled(true);
    Q_EMIT form->saved(warnings.join(u'\n'));
}

void ConnectionFormView::test()
{
    if (m_testing || !validate())
        return;
    const Connection connection = formConnection();
    std::optional<QString> password;
    // Typed text is used as it is, and a new connection with nothing typed is tested with an empty
    // password. An edit left empty passes no value, which tells testInBackground to ask the
    // keychain.
    if (m_password && (!m_password->text().isEmpty() || !m_isEdit))
        password = m_password->text();
    m_testing = true;
    m_test->setEnabled(false);
    // True only selects the normal text colour here; no outcome is known yet.
    showTestResult(QStringLiteral("Connecting…"), true);
    testInBackground(this, connection, password, m_generation);
}

// failure carries the state through the steps: while it is empty, the test goes on, and at the end
// empty means success.
QCoro::Task<void> ConnectionFormView::testInBackground(QPointer<ConnectionFormView> form, Connection connection,
                                                       std::optional<QString> password, int generation)
{
    QString failure;
    if (connection.type == DatabaseType::sqlite) {
        // The driver would make a missing file; a test only looks.
        if (!QFileInfo(connection.sqliteFilePath()).isFile())
            failure = QStringLiteral("The database file does not exist: %1").arg(connection.sqliteFilePath());
    }
    if (failure.isEmpty()) {
        if (!password) {
            try {
                password = co_await KeychainService::loadPassword(connection.id);
            } catch (const KeychainError&) {
                // A keychain that cannot be read counts as an empty password, so the server's own
                // answer decides the test.
                password = QString();
            }
        }
        // The coroutine holds the driver, which keeps it alive across both waits below.
        const std::shared_ptr<DatabaseDriver> driver = DatabaseDriverFactory::createDriver(connection.type);
        const QString database =
            connection.type == DatabaseType::sqlite ? connection.sqliteFilePath() : connection.database;
        try {
            co_await driver->connect(connection.host, int(connection.port), database, connection.username, *password,
                                     std::nullopt, connection.sslMode);
        } catch (...) {
            // Everything is caught, because nobody awaits this task and an escaping exception
            // would leave the test button disabled.
            failure = testFailureText(databaseErrorMessage(std::current_exception()), connection.sslMode);
        }
        if (failure.isEmpty()) {
            try {
                co_await driver->disconnect();
            } catch (...) {
                // The connect answered, which is all a test asks.
            }
        }
    }
    // Logged before the form is checked, so the outcome is recorded even when the form was closed
    // meanwhile.
    debugLog(failure.isEmpty() ? QStringLiteral("Connection test succeeded: %1").arg(describe(connection))
                               : QStringLiteral("Connection test failed: %1: %2").arg(describe(connection), failure));
    if (!form)
        co_return;
    // Must come before the generation check, or an edit during the test would leave the button
    // disabled for good.
    form->m_testing = false;
    form->m_test->setEnabled(true);
    // A test started at count 3 is dropped if one keystroke has made it 4, since it speaks of
    // values no longer in the form.
    if (form->m_generation != generation)
        co_return;
    if (failure.isEmpty())
        form->showTestResult(QStringLiteral("Connection succeeded."), true);
    else
        form->showTestResult(failure, false);
}

void ConnectionFormView::showTestResult(const QString& text, bool succeeded)
{
    // The palette is set on every call, so the error colour of a failed test does not stay on the
    // next message.
    m_testResult->setPalette(succeeded ? palette() : errorTextPalette(palette()));
    m_testResult->setText(text);
    m_testResult->setVisible(true);
}

}  // namespace vorn
