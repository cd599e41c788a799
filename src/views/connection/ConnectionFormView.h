#pragma once

#include "models/Connection.h"
#include "models/ConnectionURL.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorn {

class ConnectionLabelPicker;
class ConnectionManager;

// One form for a new connection and for editing a saved one. Save writes the
// record, then the password when one was typed (or imported), then the
// icon; Test Connection connects a driver of its own with what the form
// says. The form never reads the stored password: an empty password field
// on an edit leaves it as it is.
class ConnectionFormView : public QWidget {
    Q_OBJECT

public:
    // A new connection of the type.
    ConnectionFormView(ConnectionManager& manager, DatabaseType type, QWidget* parent = nullptr);
    // An edit of the saved connection.
    ConnectionFormView(ConnectionManager& manager, const Connection& connection, QWidget* parent = nullptr);
    // A new connection filled in from a URL, its password included.
    ConnectionFormView(ConnectionManager& manager, const ConnectionURL& url, QWidget* parent = nullptr);

    bool isEdit() const { return m_isEdit; }
    QUuid connectionId() const { return m_connection.id; }

    QLineEdit& nameField() const { return *m_name; }
    QLineEdit& hostField() const { return *m_host; }
    QLineEdit& portField() const { return *m_port; }
    QLineEdit& userField() const { return *m_user; }
    QLineEdit& passwordField() const { return *m_password; }
    QLineEdit& databaseField() const { return *m_database; }
    QLineEdit& fileField() const { return *m_file; }
    QComboBox& tlsChoice() const { return *m_tls; }
    QComboBox& groupChoice() const { return *m_group; }
    ConnectionLabelPicker& labelPicker() const { return *m_labelPicker; }
    QPushButton& saveButton() const { return *m_save; }
    QPushButton& testButton() const { return *m_test; }
    QLabel& testResult() const { return *m_testResult; }

    // The icon to save with the connection: an image file, or the type's
    // picture; a file that is no image is refused at the field.
    void chooseIconFile(const QString& path);
    void useTypePicture();

Q_SIGNALS:
    // Saved; warning says what could not be kept with the record.
    void saved(const QString& warning);
    void cancelled();

private:
    ConnectionFormView(ConnectionManager& manager, Connection connection, bool isEdit, QWidget* parent);

    void build();
    QLineEdit* addField(QFormLayout& form, const QString& label, QLineEdit* field, QLabel* message);
    void fill();
    void showIcon();
    void chooseFile();
    void chooseIcon();
    void formEdited();
    // Checks every field, shows what is wrong at each, and answers whether
    // the form may be used.
    bool validate();
    // The record the form describes, on top of the connection it started from.
    Connection formConnection() const;
    void save();
    void test();
    void showTestResult(const QString& text, bool succeeded);

    struct IconChange {
        std::optional<QString> sourceFile;  // copy this image
        bool typePicture = false;  // drop the custom icon
    };
    static QCoro::Task<void> saveInOrder(QPointer<ConnectionFormView> form, QPointer<ConnectionManager> manager,
                                         Connection connection, QString password, IconChange icon, bool isEdit);
    static QCoro::Task<void> testInBackground(QPointer<ConnectionFormView> form, Connection connection,
                                              std::optional<QString> password, int generation);

    ConnectionManager& m_manager;
    Connection m_connection;
    bool m_isEdit;
    IconChange m_iconChange;
    // Counts edits, so a test result that arrives after one is dropped.
    int m_generation = 0;
    bool m_testing = false;
    bool m_saving = false;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_file = nullptr;
    QComboBox* m_tls = nullptr;
    QComboBox* m_group = nullptr;
    ConnectionLabelPicker* m_labelPicker = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_nameMessage = nullptr;
    QLabel* m_hostMessage = nullptr;
    QLabel* m_portMessage = nullptr;
    QLabel* m_fileMessage = nullptr;
    QLabel* m_iconMessage = nullptr;
    QLabel* m_testResult = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_test = nullptr;
};

}  // namespace vorn
