/*
 * Reduces a row's state to at most one mark and gives that mark its translucent fill. markColor
 * asks markOf, which walks the policy's order and stops at the first flag that is set. The three
 * shared policies are built on first use and live until the program ends, so grids can hold
 * references to them.
 */
#include "views/structure/StructureGridPolicy.h"

#include "models/AppSettings.h"

namespace vorn {

namespace {

bool hasMark(const StructureRowState& state, StructureGridPolicy::Mark mark)
{
    switch (mark) {
    case StructureGridPolicy::Mark::ghost:
        return state.isGhostRow;
    case StructureGridPolicy::Mark::deleted:
        return state.isDeleted;
    case StructureGridPolicy::Mark::altered:
        return state.isAltered;
    }
    return false;
}

}  // namespace

const StructureGridPolicy& StructureGridPolicy::columns()
{
    static const StructureGridPolicy policy{QStringLiteral("Column"), QStringLiteral("Columns"), {Mark::ghost, Mark::deleted, Mark::altered}, 0.2};
    return policy;
}

const StructureGridPolicy& StructureGridPolicy::indexes()
{
    static const StructureGridPolicy policy{QStringLiteral("Index"), QStringLiteral("Indexes"), {Mark::ghost, Mark::altered, Mark::deleted}, 0.15};
    return policy;
}

const StructureGridPolicy& StructureGridPolicy::newTableColumns()
{
    // The last three values fill marksRows, rightBorder and deleteWithModifiers by declaration
    // order, so moving fields in the struct would change their meaning silently. With marksRows
    // false, the order and the 0.2 go unused.
    static const StructureGridPolicy policy{QStringLiteral("Column"), QStringLiteral("Columns"), {Mark::ghost, Mark::deleted, Mark::altered}, 0.2, false, false, true};
    return policy;
}

QString StructureGridPolicy::dropMenuTitle(const QStringList& names) const
{
    if (names.size() == 1)
        return QStringLiteral("Drop ") + singular + QStringLiteral(" \"") + names.first() + QLatin1Char('"');
    return QStringLiteral("Drop ") + QString::number(names.size()) + QLatin1Char(' ') + plural;
}

std::optional<StructureGridPolicy::Mark> StructureGridPolicy::markOf(const StructureRowState& state) const
{
    if (!marksRows)
        return std::nullopt;
    // A row both deleted and altered gets red at 0.3 from columns(), where deleted comes first,
    // but orange at 0.15 from indexes().
    for (Mark mark : order) {
        if (hasMark(state, mark))
            return mark;
    }
    return std::nullopt;
}

std::optional<QColor> StructureGridPolicy::markColor(const StructureRowState& state) const
{
    const std::optional<Mark> mark = markOf(state);
    if (!mark)
        return std::nullopt;
    switch (*mark) {
    case Mark::ghost:
        return AppSettings::namedColor(QStringLiteral("green"), 0.15);
    case Mark::deleted:
        return AppSettings::namedColor(QStringLiteral("red"), 0.3);
    case Mark::altered:
        return AppSettings::namedColor(QStringLiteral("orange"), alteredAlpha);
    }
    return std::nullopt;
}

}  // namespace vorn
