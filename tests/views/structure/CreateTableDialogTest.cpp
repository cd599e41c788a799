// The create-table sheet, opened as the window opens it: its preview, when
// it may queue, and what it queues.
#include "views/structure/CreateTableDialog.h"

#include "models/AppSettings.h"
#include "models/CreateTableEdit.h"
#include "models/EditBuffer.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "views/components/MinusCircleButton.h"
#include "views/structure/ColumnRow.h"
#include "views/window/MainDatabaseView.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// Nullable is set to the opposite of the key flag, the same tie the sheet makes when its key box
// is ticked. An empty default text means that the column has no default.
NewColumnDefinition column(const QString& name, const QString& type = "TEXT", bool primaryKey = false,
                           const QString& defaultValue = {})
{
    NewColumnDefinition definition;
    definition.name = name;
    definition.type = type;
    definition.isPrimaryKey = primaryKey;
    definition.nullable = !primaryKey;
    definition.defaultValue = defaultValue;
    return definition;
}

// Default text is written as a string literal, so quotes that were typed belong to the value: 'x'
// becomes '''x''' and 0 becomes '0'.
TEST(CreateTableDialogSqlTest, ThePreviewWritesDefaultsAsTheCommitsLiterals)
{
    struct Case {
        const char* what;
        QString tableName;
        QList<NewColumnDefinition> columns;
        SqlDialect dialect;
        QString preview;
        // This initialiser reads dialect, so it must be declared after it. Cases that leave it out
        // take the dialect's usual reading; the last one overrides it.
        LiteralBackslashes backslashes = defaultLiteralBackslashes(dialect);
    };
    // A row counts only with both a name and a type, and with no such row the preview is empty. An
    // unnamed key row is left out of the PRIMARY KEY list as well as the columns. For the value
    // a\b;c the backslash is doubled under SqlDialect::mysql, unless backslashes are read plainly.
    const QList<Case> cases = {
        {"no valid column", "t", {column(""), column("a", "")}, SqlDialect::postgres, ""},
        {"key and default, as the example",
         "users",
         {column("id", "INTEGER", true), column("name", "TEXT", false, "'x'")},
         SqlDialect::postgres,
         "CREATE TABLE \"users\" (\n  \"id\" INTEGER NOT NULL,\n  \"name\" TEXT DEFAULT '''x''',\n  PRIMARY KEY (\"id\")\n);"},
        {"unnamed rows left out, two keys in row order",
         "t",
         {column("a", "TEXT", true), column("", "TEXT", true), column("b", "TEXT", true, "0")},
         SqlDialect::postgres,
         "CREATE TABLE \"t\" (\n  \"a\" TEXT NOT NULL,\n  \"b\" TEXT NOT NULL DEFAULT '0',\n  PRIMARY KEY (\"a\", \"b\")\n);"},
        {"quotes in names doubled, no key",
         "we\"ird",
         {column("c\"ol", "TEXT", false, "it's")},
         SqlDialect::postgres,
         "CREATE TABLE \"we\"\"ird\" (\n  \"c\"\"ol\" TEXT DEFAULT 'it''s'\n);"},
        {"MariaDB escapes the backslash", "t", {column("p", "TEXT", false, "a\\b;c")}, SqlDialect::mysql, "CREATE TABLE \"t\" (\n  \"p\" TEXT DEFAULT 'a\\\\b;c'\n);"},
        {"PostgreSQL keeps it", "t", {column("p", "TEXT", false, "a\\b")}, SqlDialect::postgres, "CREATE TABLE \"t\" (\n  \"p\" TEXT DEFAULT 'a\\b'\n);"},
        {"MariaDB reading backslashes plainly keeps it", "t", {column("p", "TEXT", false, "a\\b")}, SqlDialect::mysql, "CREATE TABLE \"t\" (\n  \"p\" TEXT DEFAULT 'a\\b'\n);", LiteralBackslashes::plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CreateTableDialog::generateSQL(c.tableName, c.columns, c.dialect, c.backslashes), c.preview);
    }
    // Fixes the length of the type list and its last entry, so adding a type means changing these
    // checks too.
    EXPECT_EQ(CreateTableDialog::commonTypes().size(), 12);
    EXPECT_EQ(CreateTableDialog::commonTypes().last(), "JSONB");
}

// Opens a real main window on a temporary SQLite database and then the sheet through the window's
// own setter, so the tests cover the whole way from key presses to the window's edit buffer.
class CreateTableDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("shop.db");
        test::makeSqliteFile(path, {"CREATE TABLE customers (id INTEGER PRIMARY KEY)"});
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = "Shop";
        connection.type = DatabaseType::sqlite;
        connection.filePath = path;
        connection.pageSize = 100;
        window = std::make_unique<MainDatabaseView>(std::make_shared<DatabaseSession>(connection), manager,
                                                    AppSettings::shared(), std::function<void()>{});
        window->resize(1000, 700);
        window->show();
        // Connecting and loading finish while events are processed, so the sheet is opened only
        // once the session is connected and idle, or the setup fails after five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->session().isConnected() && !window->session().isLoading(); },
                                    5000));
        window->setShowCreateTableDialog(true);
        dialog = window->createTableDialog();
        ASSERT_NE(dialog, nullptr);
        // The tests set focus and send keys, so they wait until the sheet is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    void TearDown() override
    {
        // Destroys the window while the manager it was given and the folder holding its database
        // still exist.
        window.reset();
    }

    // Looks the row up on each call, so an index means the position after any rows were added or
    // deleted. The index must be within the current rows.
    ColumnRow& row(int index) const { return *dialog->rows().at(index); }
    // Sends key events as a user would and does not clear the field first, so the text is added to
    // whatever is there.
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    bool canAdd() const { return dialog->addToChangesButton()->isEnabled(); }
    // Asks whether the group would show within the sheet, whatever the state of the windows around
    // it.
    bool previewShown() const { return dialog->previewGroup()->isVisibleTo(dialog); }
    EditBuffer& buffer() const { return window->editBuffer(); }

    // Declared first, so it is constructed before the manager and the window and destroyed after
    // them.
    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    ConnectionManager manager;
    std::unique_ptr<MainDatabaseView> window;
    // Becomes null when the sheet is deleted; the tests wait for that to know that it has closed.
    QPointer<CreateTableDialog> dialog;
};

TEST_F(CreateTableDialogTest, AddToChangesNeedsATableNameAndANamedRow)
{
    EXPECT_TRUE(dialog->isModal() || dialog->windowModality() == Qt::WindowModal);
    EXPECT_EQ(dialog->size(), QSize(600, 500));
    // A new sheet starts with one unnamed, nullable TEXT row, so nothing can be queued yet.
    ASSERT_EQ(dialog->rows().size(), 1);
    EXPECT_EQ(row(0).typePicker()->currentText(), "TEXT");
    EXPECT_TRUE(row(0).nullableBox()->isChecked());
    EXPECT_FALSE(canAdd());
    EXPECT_FALSE(previewShown());

    // Table names are not trimmed: these three blanks are enough to enable the button and arrive
    // unchanged in the preview and the edit.
    type(dialog->tableNameField(), "   ");
    EXPECT_FALSE(canAdd()) << "a name alone";
    type(row(0).nameField(), "id");
    EXPECT_TRUE(canAdd()) << "a name of blanks counts as a name";
    EXPECT_TRUE(previewShown());
    EXPECT_EQ(dialog->previewText()->text(), "CREATE TABLE \"   \" (\n  \"id\" TEXT\n);");

    // Return is the default action.
    QTest::keyClick(row(0).nameField(), Qt::Key_Return);
    // The sheet is deleted through the event loop, so the test waits for the pointer to clear
    // before it reads the buffer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 2000));
    ASSERT_EQ(buffer().pendingEdits().size(), 1);
    const auto* edit = buffer().pendingEdits().first()->as<CreateTableEdit>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->table, std::optional<QString>("   "));
    // The schema was not typed; main is the name SQLite gives to the database file that was
    // opened.
    EXPECT_EQ(edit->schema, std::optional<QString>("main"));
    // Without a ticked key the edit carries no key at all, rather than an empty list.
    EXPECT_EQ(edit->primaryKey, std::nullopt);
    // The window's flag falls back with the sheet, which lets a later call show it again.
    EXPECT_FALSE(window->showCreateTableDialog());
}

TEST_F(CreateTableDialogTest, RowsKeysAndDefaultsReachTheEdit)
{
    type(dialog->tableNameField(), "users");
    type(row(0).nameField(), "id");
    // The key box is clicked three times in all and ends ticked. Ticking it clears and locks the
    // nullable box, and unticking only unlocks it, so id ends as a key that is not nullable.
    row(0).primaryKeyBox()->click();
    EXPECT_FALSE(row(0).nullableBox()->isChecked());
    EXPECT_FALSE(row(0).nullableBox()->isEnabled());
    row(0).primaryKeyBox()->click();
    EXPECT_TRUE(row(0).nullableBox()->isEnabled());
    EXPECT_FALSE(row(0).nullableBox()->isChecked()) << "unticking the key leaves nullable off";
    row(0).primaryKeyBox()->click();

    row(0).deleteButton()->click();
    EXPECT_EQ(dialog->rows().size(), 1) << "the only row stays";
    dialog->addColumnButton()->click();
    dialog->addColumnButton()->click();
    ASSERT_EQ(dialog->rows().size(), 3);
    // The third row is filled and the second stays unnamed, so deleting the middle one shows that
    // its neighbours keep their contents.
    type(row(2).nameField(), "qty");
    row(2).typePicker()->setCurrentText("INTEGER");
    type(row(2).defaultField(), "0");
    row(1).primaryKeyBox()->click();  // unnamed: no effect
    // Lets waiting events run before the row is deleted.
    QTest::qWait(0);
    row(1).deleteButton()->click();
    // The row count is awaited, not read straight after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->rows().size() == 2; }, 1000));

    dialog->addToChangesButton()->click();
    // No wait is needed here: the click itself queues the edit.
    ASSERT_EQ(buffer().pendingEdits().size(), 1);
    const auto* edit = buffer().pendingEdits().first()->as<CreateTableEdit>();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->columns.size(), 2);
    EXPECT_EQ(edit->columns[0].name, "id");
    EXPECT_FALSE(edit->columns[0].nullable);
    EXPECT_TRUE(edit->columns[0].isPrimaryKey);
    // An untouched default field gives no default, while the 0 typed for qty arrives as a string
    // value even though its type is INTEGER.
    EXPECT_EQ(edit->columns[0].defaultValue, std::nullopt);
    EXPECT_EQ(edit->columns[1].type, "INTEGER");
    EXPECT_EQ(edit->columns[1].defaultValue, std::optional(EditValue::string("0")));
    EXPECT_EQ(edit->primaryKey, std::optional(QStringList{"id"}));
}

TEST_F(CreateTableDialogTest, CancelEscapeAndCloseChangeNothing)
{
    // Brings the sheet to a state in which it could queue a table, so the empty buffer at the end
    // shows that leaving discards a valid entry.
    const auto fill = [this] {
        type(dialog->tableNameField(), "t");
        type(row(0).nameField(), "a");
        // A failure here returns from the lambda only; the test itself goes on.
        ASSERT_TRUE(canAdd());
    };
    fill();
    dialog->cancelButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 2000));

    window->setShowCreateTableDialog(true);
    // Each showing creates another dialog, so the pointer, null by now, has to be fetched again.
    dialog = window->createTableDialog();
    EXPECT_EQ(dialog->tableNameField()->text(), "") << "each showing starts afresh";
    fill();
    QTest::keyClick(row(0).nameField(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 2000));

    window->setShowCreateTableDialog(true);
    dialog = window->createTableDialog();
    fill();
    // The close button is found by its tooltip, so changing that text would leave the sheet open
    // and the wait below would fail.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->toolTip() == "Close")
            button->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 2000));
    // The window and its buffer last through all three showings, so this one check covers every
    // way of leaving.
    EXPECT_TRUE(buffer().pendingEdits().isEmpty());
}

}  // namespace
}  // namespace vorn
