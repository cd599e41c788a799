#pragma once

#include <QObject>
#include <QStringList>

namespace vorn {

// The tables selected in a database window's sidebar list.
class SidebarSelection : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList selectedTables READ selectedTables WRITE setSelectedTables NOTIFY selectedTablesChanged)

public:
    using QObject::QObject;

    const QStringList& selectedTables() const { return m_selectedTables; }
    void setSelectedTables(const QStringList& tables);

Q_SIGNALS:
    void selectedTablesChanged();

private:
    QStringList m_selectedTables;
};

}  // namespace vorn
