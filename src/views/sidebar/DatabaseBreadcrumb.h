#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;

namespace vorn {

class AppSettings;
class DatabaseSession;

// The row at the top of the sidebar that names the current database and
// schema; a click opens the menu that switches them: a "Database" section
// when the server has more than one database, a "Schema" section when the
// database has more than one schema, the current entry checked. MySQL and
// MariaDB have no schemas inside a database: there the database section is
// the only one.
class DatabaseBreadcrumb : public QWidget {
    Q_OBJECT

public:
    DatabaseBreadcrumb(std::shared_ptr<DatabaseSession> session, AppSettings& settings, QWidget* parent = nullptr);

    static bool showsDatabasePart(const DatabaseSession& session);
    static bool showsSchemaPart(const DatabaseSession& session);
    // Whether the row has anything to switch between.
    static bool isShown(const DatabaseSession& session);

    // The shown names; empty for a hidden part.
    QString databaseText() const;
    QString schemaText() const;
    bool showsSeparator() const;
    bool showsDatabaseIcon() const;
    bool showsSchemaIcon() const;

    // Opens the menu under the row; the open menu, if any.
    void openMenu();
    QMenu* menu() const { return m_menu; }

    // Follows the session's lists and names and the interface font.
    void refresh();

Q_SIGNALS:
    void databaseSwitchRequested(const QString& database);
    void schemaSwitchRequested(const QString& schema);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QMenu* buildMenu();
    void addSection(QMenu& menu, const QString& title, const QStringList& names, const QString& current,
                    void (DatabaseBreadcrumb::*request)(const QString&));
    void applyLook();

    std::shared_ptr<DatabaseSession> m_session;
    AppSettings& m_settings;
    QLabel* m_databaseIcon;
    QLabel* m_databaseName;
    QLabel* m_separator;
    QLabel* m_schemaIcon;
    QLabel* m_schemaName;
    QLabel* m_chevron;
    QPointer<QMenu> m_menu;
};

}  // namespace vorn
