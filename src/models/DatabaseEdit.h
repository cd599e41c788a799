#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace vorn {

// One pending change, not yet committed: a row edit of the data grid or a
// structure change. Edits are immutable values shared by pointer; the edit
// buffer replaces an edit by a new one and never changes one in place. Two
// edits are the same edit when their ids are equal.
class DatabaseEdit {
public:
    enum class Kind {
        insertRow,
        insertRowWithID,
        updateRow,
        deleteRow,
        createTable,
        dropTable,
        truncateTable,
        addColumn,
        dropColumn,
        alterColumn,
        createIndex,
        dropIndex,
        alterIndex,
        renameTable,
    };
    static constexpr int kindCount = int(Kind::renameTable) + 1;

    // The fields every kind begins with.
    struct Header {
        QUuid id;
        QDateTime timestamp;
        // The unqualified table name.
        std::optional<QString> table;
        std::optional<QString> schema;

        // A fresh id, stamped now.
        static Header fresh(std::optional<QString> table, std::optional<QString> schema);
    };

    // A new random (version 4) id.
    static QUuid freshId();

    virtual ~DatabaseEdit() = default;

    Kind kind() const { return m_kind; }
    // True for structure changes, false for the four row edits.
    bool isDDL() const { return isStructureKind(m_kind); }
    static bool isStructureKind(Kind kind);
    // Whether the edit names exactly this table (names compare case-sensitively).
    bool concerns(const QString& tableName) const { return table && *table == tableName; }

    // The edit as the given kind, or null when it is of another kind.
    template <class Edit>
    const Edit* as() const
    {
        return m_kind == Edit::staticKind ? static_cast<const Edit*>(this) : nullptr;
    }

    const QUuid id;
    // When the edit was made or last replaced; plays no part in pending order.
    const QDateTime timestamp;
    const std::optional<QString> table;
    const std::optional<QString> schema;

protected:
    DatabaseEdit(Kind kind, Header header);
    DatabaseEdit(const DatabaseEdit&) = default;

private:
    const Kind m_kind;
};

using DatabaseEditPtr = std::shared_ptr<const DatabaseEdit>;

}  // namespace vorn
