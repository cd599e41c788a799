/*
 * Holds the table names as list rows and answers the view's questions about them. Names are stored
 * in the order setTables receives them, so a caller wanting them sorted runs sortedTableNames
 * first. Pending flags are not stored: data asks the edit buffer at each call, and the buffer's
 * change signal becomes a dataChanged over the whole list, which makes the view ask again. The
 * edit buffer is held by reference and has to outlive the model's use.
 */
#include "views/sidebar/SidebarTableModel.h"

#include "models/EditBuffer.h"

#include <algorithm>

namespace vorn {

SidebarTableModel::SidebarTableModel(const EditBuffer& editBuffer, QObject* parent)
    : QAbstractListModel(parent), m_editBuffer(editBuffer)
{
    connect(&m_editBuffer, &EditBuffer::pendingEditsChanged, this, &SidebarTableModel::pendingStateChanged);
}

QStringList SidebarTableModel::sortedTableNames(QStringList names)
{
    // Keyed by code points: QString's own comparison orders UTF-16 units,
    // which puts characters beyond U+FFFF before those from U+E000 on.
    struct Keyed {
        QList<uint> key;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (QString& name : names)
        keyed.push_back({name.normalized(QString::NormalizationForm_C).toUcs4(), std::move(name)});
    // Names that differ in form but compose to the same key keep their incoming order, because the
    // sort is stable.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end());
    });
    QStringList sorted;
    sorted.reserve(qsizetype(keyed.size()));
    for (Keyed& entry : keyed)
        sorted.append(std::move(entry.name));
    return sorted;
}

void SidebarTableModel::setTables(const QStringList& sortedNames)
{
    // A reset makes attached views drop their selection and current row, so an unchanged list must
    // not cause one.
    if (sortedNames == m_tables)
        return;
    beginResetModel();
    m_tables = sortedNames;
    endResetModel();
}

int SidebarTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a table row, and rows have no children.
    return parent.isValid() ? 0 : int(m_tables.size());
}

QVariant SidebarTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString& name = m_tables.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return name;
    case hasEditsRole:
        return m_editBuffer.hasEditsForTable(name);
    case isPendingTruncateRole:
        return m_editBuffer.isTablePendingTruncate(name);
    case isPendingDropRole:
        return m_editBuffer.isTablePendingDrop(name);
    default:
        return {};
    }
}

Qt::ItemFlags SidebarTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void SidebarTableModel::pendingStateChanged()
{
    // Without rows, index(0) and index(-1) would be invalid, and dataChanged needs a valid range.
    if (m_tables.isEmpty())
        return;
    // The view repaints only the rows it shows.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {hasEditsRole, isPendingTruncateRole, isPendingDropRole});
}

}  // namespace vorn
