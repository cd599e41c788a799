/*
 * Checks the sheet that previews local table edits as SQL: which statements it builds, how it
 * counts and colours them, and how it is cancelled. The fixture connects a session to a SQLite
 * file, and sheetFor combines that session with a fixed three-row page and one set of edits. The
 * expected texts follow from that page, as the tests create no table in the file. Colouring and
 * the count text are static functions and are tested without a sheet; only the last test opens one
 * and sends it input.
 */
#include "views/browser/ChangePreviewSheet.h"

#include "views/browser/PreviewPageFixture.h"
#include "models/AppSettings.h"
#include "services/DatabaseSession.h"
#include "views/components/CloseCircleButton.h"

#include "support/AwaitTask.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace vorn {
namespace {

using test::PreviewEdits;
using test::previewPage;
using test::untouchedRow;

// The sheet over a session connected to a SQLite file; the statements come
// from its driver.
class ChangePreviewSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database path is built from this folder, so an unusable folder has to end the test
        // before the session is made.
        ASSERT_TRUE(folder.isValid());
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = QStringLiteral("Preview");
        connection.type = DatabaseType::sqlite;
        connection.filePath = folder.filePath(QStringLiteral("preview.sqlite"));
        connection.createdAt = QDateTime::currentDateTimeUtc();
        session = std::make_unique<DatabaseSession>(connection);
        test::await(session->connect());
        ASSERT_TRUE(session->isConnected());
    }

    // The sheet has two owners: the returned pointer and, as its Qt parent, the fixture's window.
    // Deleting a child takes it out of its parent, so the pointer has to go first. It does so as a
    // local of the test body, while the window lives as long as the fixture.
    std::unique_ptr<ChangePreviewSheet> sheetFor(const DatabaseSession& over, bool keyed, const PreviewEdits& edits)
    {
        return std::make_unique<ChangePreviewSheet>(over, QStringLiteral("items"), edits.editBuffer, edits.deletedRows,
                                                    edits.newRows, previewPage(keyed), AppSettings::shared(),
                                                    &window);
    }

    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    // Declared after the folder and so destroyed before it, since the folder removes the database
    // file when it goes.
    std::unique_ptr<DatabaseSession> session;
    QWidget window;
};

// Edits that touch every kind of statement, rows outside the page included.
PreviewEdits mixedEdits()
{
    PreviewEdits edits;
    // Row 3 is the first index past the three loaded rows. Its INSERT takes the text 'new' from
    // the edit buffer and ignores the one held here.
    edits.newRows = {{3, {QStringLiteral("own values are not used"), std::nullopt, std::nullopt}}};
    // Cell (3, 1) belongs to the new row. Row 9 here and row 8 below are neither loaded nor new,
    // so they raise the count but give no statement.
    edits.editBuffer = {
        {{3, 1}, QStringLiteral("new")}, {{1, 1}, QStringLiteral("b")}, {{9, 1}, QStringLiteral("gone")}};
    // A QSet keeps no order, yet the DELETEs are expected by row: row 0 (id 1) before row 2 (id
    // 3).
    edits.deletedRows = {2, 0, 8};
    return edits;
}

// Order must come from the row numbers and not from the containers. The insert case names its new
// rows as 5, 4, 3, 6 and expects row 3 before row 5; row 4 has only an empty text and row 6 no
// edit at all, so neither gives an INSERT.
TEST_F(ChangePreviewSheetTest, StatementsFollowTheLocalEdits)
{
    struct Case {
        const char* name;
        bool keyed;
        PreviewEdits edits;
        QStringList statements;
        int changeCount;
    };
    // changeCount is not the number of statements. It adds the deleted rows, the new rows and the
    // edited cells outside new rows. The first case has 3 edited cells but 2 UPDATEs, as two cells
    // share a row. The last one has 3 deleted rows, 1 new row and 2 edited cells, which makes 6.
    const QList<Case> cases{
        {"updates find rows by key and list columns in column order",
         true,
         {{{{0, 2}, "7"}, {{0, 1}, "uno"}, {{2, 1}, "tres"}}, {}, {}},
         {"UPDATE \"items\"\nSET \"name\" = 'uno', \"qty\" = '7'\nWHERE \"id\" = '1';",
          "UPDATE \"items\"\nSET \"name\" = 'tres'\nWHERE \"id\" = '3';"},
         3},
        {"without a key every column finds the row, a NULL cell as IS NULL",
         false,
         {{{{1, 0}, "20"}}, {2}, {}},
         {"DELETE FROM \"items\"\nWHERE \"id\" = '3' AND \"name\" = 'three' AND \"qty\" IS NULL;",
          "UPDATE \"items\"\nSET \"id\" = '20'\nWHERE \"id\" = '2' AND \"name\" IS NULL AND \"qty\" = '6';"},
         2},
        {"an edited row that is deleted gives only its DELETE",
         true,
         {{{{1, 1}, "x"}}, {1}, {}},
         {"DELETE FROM \"items\"\nWHERE \"id\" = '2';"},
         2},
        {"inserts take only typed, non-empty texts; untouched rows give none but count",
         true,
         {{{{5, 2}, "4"}, {{5, 0}, "10"}, {{3, 1}, "new"}, {{3, 2}, ""}, {{4, 1}, ""}},
          {},
          {{5, untouchedRow()}, {4, untouchedRow()}, {3, untouchedRow()}, {6, untouchedRow()}}},
         {"INSERT INTO \"items\" (\"name\")\nVALUES ('new');",
          "INSERT INTO \"items\" (\"id\", \"qty\")\nVALUES ('10', '4');"},
         4},
        {"inserts, then deletes, then updates; rows outside the page give nothing",
         true,
         mixedEdits(),
         {"INSERT INTO \"items\" (\"name\")\nVALUES ('new');", "DELETE FROM \"items\"\nWHERE \"id\" = '1';",
          "DELETE FROM \"items\"\nWHERE \"id\" = '3';", "UPDATE \"items\"\nSET \"name\" = 'b'\nWHERE \"id\" = '2';"},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = sheetFor(*session, c.keyed, c.edits);
        EXPECT_EQ(sheet->sqlStatements(), c.statements);
        EXPECT_EQ(sheet->changeCount(), c.changeCount);
        EXPECT_EQ(sheet->displayText(), c.statements.join(QStringLiteral("\n\n")));
    }
}

// The count comes from the edits alone, while the statements need a driver, and a session that was
// never connected has none. The same edits therefore still count 6.
TEST_F(ChangePreviewSheetTest, WithoutADriverShowsTheCountAndNoStatements)
{
    Connection never;
    never.type = DatabaseType::sqlite;
    const DatabaseSession unconnected(never);
    const auto sheet = sheetFor(unconnected, true, mixedEdits());
    EXPECT_TRUE(sheet->sqlStatements().isEmpty());
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("6 changes"));
    EXPECT_TRUE(sheet->statementView()->toPlainText().isEmpty());
}

TEST_F(ChangePreviewSheetTest, CountTextIsSingularOnlyForOne)
{
    // 11 ends in a 1 and must be plural all the same.
    for (const auto& [count, text] :
         {std::pair{0, "0 changes"}, {1, "1 change"}, {2, "2 changes"}, {11, "11 changes"}})
        EXPECT_EQ(ChangePreviewSheet::changeCountText(count), QString::fromLatin1(text));
}

// One letter per character: k keyword, s string, i identifier, . default.
QString colourMap(const QString& sql)
{
    // Filled with dots first, so characters that no range covers read as default.
    QString map(sql.size(), u'.');
    qsizetype end = 0;
    for (const ChangePreviewSheet::ColouredRange& range : ChangePreviewSheet::highlightedSQL(sql)) {
        // Here end still belongs to the previous range, so a range may touch its neighbour but not
        // reach back into it.
        EXPECT_GE(range.start, end) << "ranges are in text order and do not overlap";
        EXPECT_GT(range.length, 0);
        end = range.start + range.length;
        // No expected map holds a question mark, so a range in some other colour fails the
        // comparison.
        QChar letter = u'?';
        if (range.colour == QColor::fromRgbF(0.8f, 0.3f, 0.6f))
            letter = u'k';
        else if (range.colour == QColor::fromRgbF(0.4f, 0.7f, 0.4f))
            letter = u's';
        else if (range.colour == QColor::fromRgbF(0.4f, 0.6f, 0.9f))
            letter = u'i';
        for (qsizetype i = range.start; i < end; ++i)
            map[i] = letter;
    }
    return map;
}

TEST_F(ChangePreviewSheetTest, ColoursKeywordsThenStringsThenIdentifiers)
{
    // Each map is as long as its SQL, so a range that is off by one shows. In the first text
    // OFFSET takes characters 7 to 12 and only the last three, SET, are coloured, while the
    // lower-case offset stays default.
    const QList<std::pair<QString, QString>> cases{
        // Case-sensitive, inside longer words too: ISLAND holds IS and AND.
        {"FROM t OFFSET 5 ISLAND offset", "kkkk......kkk...kk.kkk......."},
        {"DELETE FROM \"SET\" WHERE \"a\" IS NULL", "kkkkkk.kkkk.iiiii.kkkkk.iii.kk.kkkk"},
        // A quoted span takes the keywords inside it; the identifier pass
        // comes last and wins over a string it overlaps.
        {"SET 'NULL AND x' \"it's\"", "kkk.ssssssssssss.iiiiii"},
        // An opening quote without a closing one colours nothing.
        {"WHERE \"a = 'b", "kkkkk........"},
        {"VALUES ('", "kkkkkk..."},
    };
    for (const auto& [sql, map] : cases) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(colourMap(sql), map);
    }
}

TEST_F(ChangePreviewSheetTest, ShowsTheColouredStatementsAndCancelsOnce)
{
    enum class Way { closeButton,
                     escape };
    for (const Way way : {Way::closeButton, Way::escape}) {
        SCOPED_TRACE(int(way));
        const auto sheet = sheetFor(*session, true, mixedEdits());
        window.show();
        // open() returns at once, unlike exec(), so the test can go on to drive the sheet while it
        // is up.
        sheet->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("SQL Preview"));
        EXPECT_GE(sheet->width(), 700);
        EXPECT_GE(sheet->height(), 500);

        QTextEdit& view = *sheet->statementView();
        EXPECT_EQ(view.toPlainText(), sheet->displayText());
        QTextCursor cursor(view.document());
        // charFormat() describes the character before the cursor, so the position is one past the
        // start of the word.
        cursor.setPosition(int(sheet->displayText().indexOf(QStringLiteral("INTO"))) + 1);
        EXPECT_EQ(cursor.charFormat().foreground().color(), QColor::fromRgbF(0.8f, 0.3f, 0.6f));
        cursor.setPosition(int(sheet->displayText().indexOf(QStringLiteral("'new'"))) + 1);
        EXPECT_EQ(cursor.charFormat().foreground().color(), QColor::fromRgbF(0.4f, 0.7f, 0.4f));

        QSignalSpy cancelled(sheet.get(), &ChangePreviewSheet::cancelled);
        // Closing in answer to the signal must not send it a second time, which the count below
        // checks.
        QObject::connect(sheet.get(), &ChangePreviewSheet::cancelled, sheet.get(), &QDialog::close);
        if (way == Way::closeButton) {
            QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        } else {
            // The key goes to the text view and not to the sheet, so Escape has to work while the
            // statements have the focus.
            view.setFocus();
            QTest::keyClick(&view, Qt::Key_Escape);
        }
        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_FALSE(sheet->isVisible());
    }
}

}  // namespace
}  // namespace vorn
