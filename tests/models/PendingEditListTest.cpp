/*
 * Tests PendingEditList by running random operations on it and on a plain vector side by side,
 * then comparing each lookup with a simple scan of the vector. Reference holds both containers:
 * step() changes them in the same way and verify() compares them, so the two calls alternate. Both
 * containers share the same edit pointers, which makes the comparisons a matter of identity and
 * order, not of similar content. The choices come from a seeded generator, so a failing seed
 * repeats the same sequence of operations.
 */
#include "models/PendingEditList.h"

#include "models/DeleteRowEdit.h"
#include "models/DropColumnEdit.h"
#include "models/InsertRowEdit.h"
#include "models/UpdateRowEdit.h"
#include "support/TestEnvironment.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using Position = PendingEditList::Position;
using Kind = DatabaseEdit::Kind;

// The empty entry produces edits that belong to no table, which no table lookup may return.
const std::vector<std::optional<QString>> tables = {QString("a"), QString("b"), std::nullopt};
const std::vector<Kind> kinds = {Kind::updateRow, Kind::deleteRow, Kind::dropColumn, Kind::insertRow};

// Two calls with the same id give equal identifiers, which is what lets verify() look up rows it
// did not create.
RowIdentifier row(qint64 id)
{
    return RowIdentifier({{"id", EditValue::integer(id)}}, RowIdentifier::IdentifierType::primaryKey);
}

// The list against a plain vector of its edits: after random appends (which
// may renumber positions), replacements, removals and duplicate ids, every
// index answers what a scan of the vector answers.
class Reference {
public:
    // With one table and one kind, the table's positions of that kind grow
    // long, and go stale in numbers while the list shrinks.
    Reference(quint32 seed, bool oneTableAndKind)
        : m_random(seed), m_oneTableAndKind(oneTableAndKind) {}

    // While growing, most steps append; while shrinking, most remove an edit
    // from the middle, leaving empty slots for the next appends to clear away.
    void step(bool shrinking)
    {
        // The number picks the operation by percentage. While growing, 60 in 100 steps append, 15
        // replace, 20 remove, and the rest take the last edit or clear. While shrinking, it is 20,
        // 5 and 70. Clearing needs the value 99 and at most 20 edits, so long lists are not wiped
        // out early.
        const quint32 choice = m_random.bounded(100);
        // Replacing and removing choose among edits with a table, because positionOf() finds an
        // edit through its table. If there are none, the step appends, which also keeps bounded()
        // from being called with zero.
        const std::vector<size_t> withTable = editsWithTable();
        if (withTable.empty() || choice < (shrinking ? 20 : 60)) {
            m_expected.push_back(randomEdit());
            m_edits.append(m_expected.back());
        } else if (choice < (shrinking ? 25 : 75)) {
            const size_t index = withTable[m_random.bounded(quint32(withTable.size()))];
            // The position has to be looked up before the vector entry is overwritten, as the
            // search compares with the old pointer. The new edit may have another table, kind, row
            // or id, so the list has to move it between its indexes.
            const Position position = positionOf(m_expected[index]);
            m_expected[index] = randomEdit();
            m_edits.replace(position, m_expected[index]);
        } else if (choice < 95) {
            const size_t index = withTable[m_random.bounded(quint32(withTable.size()))];
            // Positions are looked up afresh for each operation and not stored, since an append
            // may renumber them.
            m_edits.remove(positionOf(m_expected[index]));
            m_expected.erase(m_expected.begin() + qsizetype(index));
        } else if (choice < 99 || m_expected.size() > 20) {
            // Edits without a table leave the list here, as well as through clear().
            EXPECT_EQ(m_edits.takeLast(), m_expected.back());
            m_expected.pop_back();
        } else {
            m_edits.clear();
            m_expected.clear();
        }
    }

    void verify() const
    {
        // If the plain contents already differ, the assertion leaves verify() at once, as the
        // index checks below would just repeat the failure.
        ASSERT_EQ(m_edits.edits(), QList<DatabaseEditPtr>(m_expected.begin(), m_expected.end()));
        ASSERT_EQ(m_edits.size(), qsizetype(m_expected.size()));

        QSet<QUuid> someIds;
        // Takes every third id. Because ids can be shared, edits at other indexes may match as
        // well and have to be returned too.
        for (size_t i = 0; i < m_expected.size(); i += 3)
            someIds.insert(m_expected[i]->id);
        EXPECT_EQ(editsAt(m_edits.withIds(someIds)),
                  scan([&](const DatabaseEdit& edit) { return someIds.contains(edit.id); }));
        for (const DatabaseEditPtr& edit : m_expected) {
            const PendingEditList::FewPositions& found = m_edits.insertsAndCreatesWithId(edit->id);
            EXPECT_EQ(editsAt({found.begin(), found.end()}), scan([&](const DatabaseEdit& other) {
                          // Checking for inserts is enough here, as randomEdit() creates no
                          // tables.
                          return other.id == edit->id && other.kind() == Kind::insertRow;
                      }));
        }

        qsizetype tablesSeen = 0;
        for (const std::optional<QString>& table : tables) {
            if (!table)
                continue;
            const auto ofTable = scan([&](const DatabaseEdit& edit) { return edit.concerns(*table); });
            EXPECT_EQ(editsAt(m_edits.ofTable(*table)), ofTable);
            EXPECT_EQ(m_edits.hasTable(*table), !ofTable.empty());
            // Counts tables with at least one edit left, for the comparison with tableCount()
            // below.
            tablesSeen += ofTable.empty() ? 0 : 1;
            for (const Kind kind : kinds) {
                const auto ofKind = scan([&](const DatabaseEdit& edit) { return edit.concerns(*table) && edit.kind() == kind; });
                EXPECT_EQ(editsAt(m_edits.ofTable(*table, kind)), ofKind);
                EXPECT_EQ(m_edits.hasOfTable(*table, kind), !ofKind.empty());
            }
            // Covers the row ids that randomEdit() can draw, 0 to 3, including those that
            // currently have no edit and must give an empty result.
            for (qint64 id = 0; id < 4; ++id) {
                for (const Kind kind : {Kind::updateRow, Kind::deleteRow}) {
                    const PendingEditList::FewPositions& ofRow = m_edits.ofRow(*table, kind, row(id));
                    EXPECT_EQ(editsAt({ofRow.begin(), ofRow.end()}), scan([&](const DatabaseEdit& edit) {
                                  return edit.concerns(*table) && edit.kind() == kind && identifies(edit, id);
                              }));
                }
            }
        }
        // A table has to drop out of the count once its last edit is gone, and edits without a
        // table must not add to it.
        EXPECT_EQ(m_edits.tableCount(), tablesSeen);
    }

private:
    DatabaseEditPtr randomEdit()
    {
        QUuid id = QUuid::createUuid();
        // About one edit in five reuses the id of an existing one, to exercise lookups that return
        // several edits. The check for an empty vector comes first, as there would be nothing to
        // draw from.
        if (!m_expected.empty() && m_random.bounded(5) == 0)
            id = m_expected[m_random.bounded(quint32(m_expected.size()))]->id;
        const std::optional<QString> table = tables[m_oneTableAndKind ? 0 : m_random.bounded(3)];
        const DatabaseEdit::Header header{id, QDateTime::currentDateTimeUtc(), table, std::nullopt};
        const RowIdentifier identifier = row(m_random.bounded(4));
        switch (m_oneTableAndKind ? Kind::updateRow : kinds[m_random.bounded(quint32(kinds.size()))]) {
        case Kind::updateRow:
            return std::make_shared<const UpdateRowEdit>(header, identifier, ColumnValues(), ColumnValues());
        case Kind::deleteRow:
            return std::make_shared<const DeleteRowEdit>(header, identifier);
        case Kind::dropColumn:
            return std::make_shared<const DropColumnEdit>(header, "c", false);
        default:
            return std::make_shared<const InsertRowEdit>(header, ColumnValues());
        }
    }

    std::vector<size_t> editsWithTable() const
    {
        std::vector<size_t> indexes;
        for (size_t i = 0; i < m_expected.size(); ++i) {
            if (m_expected[i]->table)
                indexes.push_back(i);
        }
        return indexes;
    }

    // Found through the table index, whose own answers verify() checks.
    Position positionOf(const DatabaseEditPtr& edit) const
    {
        // A linear search that expects the edit to have a table. It compares pointers, since ids
        // may be shared.
        for (const Position position : m_edits.ofTable(*edit->table)) {
            if (m_edits.at(position) == edit)
                return position;
        }
        // This records the failure without stopping, so some position still has to be returned.
        // The test ends after the current step.
        ADD_FAILURE() << "an edit is missing from its table's index";
        return 0;
    }

    // Keeps the order of the positions, so that a lookup with the right edits in the wrong order
    // fails too.
    std::vector<DatabaseEditPtr> editsAt(const std::vector<Position>& positions) const
    {
        std::vector<DatabaseEditPtr> edits;
        for (const Position position : positions)
            edits.push_back(m_edits.at(position));
        return edits;
    }

    // Returns the matching edits in list order, which is the order the indexes have to answer in.
    template <class Matches>
    std::vector<DatabaseEditPtr> scan(Matches matches) const
    {
        std::vector<DatabaseEditPtr> edits;
        for (const DatabaseEditPtr& edit : m_expected) {
            if (matches(*edit))
                edits.push_back(edit);
        }
        return edits;
    }

    // The edit has to be an update or a delete, as otherwise the second cast gives null and is
    // dereferenced. Callers test the kind first, and the short-circuiting && keeps other edits
    // away.
    static bool identifies(const DatabaseEdit& edit, qint64 id)
    {
        const auto* update = edit.as<UpdateRowEdit>();
        return (update ? update->rowIdentifier : edit.as<DeleteRowEdit>()->rowIdentifier) == row(id);
    }

    QRandomGenerator m_random;
    bool m_oneTableAndKind;
    PendingEditList m_edits;
    std::vector<DatabaseEditPtr> m_expected;
};

TEST(PendingEditListTest, indexesAgreeWithAScanOfTheList)
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        // Every fourth seed, five of the twenty, uses a single table and kind.
        Reference reference(seed, seed % 4 == 0);
        for (int step = 0; step < 900; ++step) {
            // The 900 steps form three rounds of 200 growing and 100 shrinking steps, so the list
            // also grows again after it has been thinned out.
            reference.step(step % 300 >= 200);
            reference.verify();
            // Stops at the first difference. Once the two containers disagree, further steps would
            // just report consequences of it.
            if (testing::Test::HasFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace vorn
