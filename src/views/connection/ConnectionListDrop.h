#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

class ConnectionManager;

// Where something was let go over the connection list.
struct ConnectionDropTarget {
    enum class Place { header,
                       beforeRow,
                       afterRow,
                       belowRows };
    Place place = Place::belowRows;
    // The group of the header or row, ConnectionGroup::noGroupId for the
    // ungrouped section and below the rows.
    QUuid sectionId;
    // The connection of the row, for beforeRow and afterRow.
    QUuid connectionId;
};

// Drags in the connection list carry plain text: "conn:" or "group:" and
// the upper-case id. A drop turns into one change of the saved lists: a
// connection goes into the group of the row it lands on, before or after that
// row; on a header, last in that group; below the rows, last among the
// ungrouped. A group goes before the group it lands on (on the ungrouped
// section or below the rows: after every group). Foreign text, an id that is
// not saved, a drop on the dragged row itself and a drop that changes no
// order write nothing.
class ConnectionListDrop {
public:
    enum class Kind { connection,
                      group };
    struct Dragged {
        Kind kind;
        QUuid id;
    };

    static QString dragText(Kind kind, const QUuid& id);
    static std::optional<Dragged> parse(const QString& text);

    // True when it changed the saved lists.
    static bool apply(ConnectionManager& manager, const QString& text, const ConnectionDropTarget& target);

private:
    static bool moveConnection(ConnectionManager& manager, const QUuid& id, const ConnectionDropTarget& target);
    static bool moveGroup(ConnectionManager& manager, const QUuid& id, const ConnectionDropTarget& target);
};

}  // namespace vorn
