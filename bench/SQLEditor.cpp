// Typing in the SQL editor. A keystroke mid-way in a 1 MB script of 10,000
// lines, with colouring, the line-number ruler and completion, against a
// bare QPlainTextEdit with the same highlighter; and a keystroke that shows
// the completion list over 10,000 tables and 100,000 column names, against
// the fuzzy search alone over the same lists. Each keystroke is the key, its
// posted events and a repaint of the window, and must fit in one frame at
// 60 Hz; the editor's within twice the bare editor's. The program prints the
// times and ratios and exits non-zero when a target is missed.
#include "FastestRuns.h"
#include "OffscreenBenchmarks.h"
#include "TableNames.h"
#include "database/DatabaseDriver.h"
#include "database/DatabaseDriverFactory.h"
#include "models/AppSettings.h"
#include "utilities/FuzzySearch.h"
#include "views/query/AutocompleteDataSource.h"
#include "views/query/SQLCodeEditor.h"
#include "views/query/SQLSyntaxHighlighter.h"
#include "views/query/SQLTextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <iostream>

using namespace vorn;

namespace {

// Half of this number picks the line the caret goes to, so changing it also changes which
// statement shape is typed into; see caretMidway.
constexpr int scriptLines = 10000;
constexpr int tableCount = 10000;
constexpr int columnCount = 100000;
constexpr double frameMilliseconds = 1000.0 / 60;

// Lines of about 100 characters: about 1 MB in all.
QString script()
{
    // Semicolons sit inside strings, quoted names and comments as well as between statements.
    // Every string and comment closes on its own line, so no line's colouring depends on the one
    // above.
    const QStringList shapes = {
        QStringLiteral("SELECT id, name FROM customers WHERE note = 'a;b' AND id > %1; -- trailing; comment here"),
        QStringLiteral("INSERT INTO orders (id, note, \"odd;name\") VALUES (%1, 'it''s; fine', 'x');  /* done */"),
        QStringLiteral("/* block ; comment */ UPDATE order_items SET amount = amount + 1 WHERE id = %1 ;"),
        QStringLiteral("SELECT count(*), max(total) FROM payments GROUP BY account_id HAVING count(*) > %1;"),
    };
    QStringList lines;
    for (int i = 0; i < scriptLines; ++i)
        lines.append(shapes[i % shapes.size()].arg(i));
    return lines.join(u'\n');
}

QStringList columnNames()
{
    // One source name is requested per column, so the result has exactly columnCount entries.
    const QStringList tables = bench::tableNames(columnCount);
    const QStringList suffixes = {"id", "name", "created_at", "total", "status", "note", "amount", "code"};
    QStringList names;
    names.reserve(columnCount);
    // The part before the first underscore gets a suffix and a number: order_items at i = 9
    // becomes order_name9, as 9 % 8 picks "name" and 9 % 97 is 9. The endings repeat only after 8
    // * 97 = 776 entries.
    for (qsizetype i = 0; i < tables.size(); ++i)
        names.append(tables[i].section(u'_', 0, 0) + u'_' + suffixes[i % suffixes.size()] + QString::number(i % 97));
    return names;
}

void press(QWidget& target, int key, const QString& text)
{
    // sendEvent delivers before it returns and takes no ownership, so the events can live on the
    // stack. They go straight to the target, whichever widget has the focus.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &up);
}

// Puts the caret after "customers" on the script's middle line.
void caretMidway(QPlainTextEdit& editor)
{
    const QTextBlock block = editor.document()->findBlockByNumber(scriptLines / 2);
    QTextCursor cursor(block);
    // 9 is the length of "customers": the word starts at column 21, so the caret lands at column
    // 30. Were the word absent, indexOf would give -1 and the caret would quietly go to column 8.
    cursor.setPosition(block.position() + int(block.text().indexOf(QStringLiteral("customers")) + 9));
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
}

// One keystroke after another: a letter, then Backspace.
void typeAndErase(benchmark::State& state, QWidget& window, QWidget& target)
{
    // Alternating keeps the script from growing: the word goes from customers to customersx and
    // back, so every second keystroke restores the text.
    bool erase = false;
    for (auto _ : state) {
        if (erase)
            press(target, Qt::Key_Backspace, QString());
        else
            press(target, Qt::Key_X, QStringLiteral("x"));
        erase = !erase;
        // Work the editor posted to itself in response to the key is done here, inside the
        // measured time and before the painting.
        QApplication::sendPostedEvents();
        window.repaint();
    }
}

void BM_BareEditorKeystroke(benchmark::State& state)
{
    QPlainTextEdit editor;
    editor.resize(900, 700);
    // The same highlighter class that the heading names for both editors is attached by hand here,
    // since a plain QPlainTextEdit has none.
    new SQLSyntaxHighlighter(SQLEditorTheme::dark(), editor.document());
    editor.setPlainText(script());
    editor.show();
    // The caret is placed after setPlainText, which would otherwise send it back to the start. The
    // events processed next get the first showing out of the way before timing.
    caretMidway(editor);
    QApplication::processEvents();
    typeAndErase(state, editor, editor);
}
BENCHMARK(BM_BareEditorKeystroke)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);

void BM_EditorKeystroke(benchmark::State& state)
{
    QWidget window;
    window.resize(900, 700);
    // Declared before the editor, which is given its address, so that it outlives the editor.
    AutocompleteDataSource words;
    // The driver is a temporary that dies at the end of this statement, so words can use the
    // pointer only during the call.
    words.updateFromDriver(DatabaseDriverFactory::createDriver(DatabaseType::postgres).get());
    words.updateTables(bench::tableNames(100));
    // The editor is a stack object with a parent. Declared after the window, it is destroyed first
    // and leaves the parent's child list; in the opposite order the window would delete it.
    SQLCodeEditor editor(AppSettings::shared(), &window);
    editor.setGeometry(window.rect());
    editor.setAutocompleteDataSource(&words);
    editor.setText(script());
    window.show();
    caretMidway(editor.textView());
    QApplication::processEvents();
    typeAndErase(state, window, editor.textView());
    // The list is checked only after an even number of keystrokes, when the last was Backspace and
    // the word is customers again. After 3 keystrokes it is customersx, and nothing is checked.
    if (!editor.textView().isAutocompleteVisible() && !(state.iterations() % 2))
        state.SkipWithError("completion did not open");
}
BENCHMARK(BM_EditorKeystroke)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);

struct Keystroke {
    int key;
    QString text;
};

// What the user types and erases, one keystroke at a time.
const QList<Keystroke>& keystrokes()
{
    static const QList<Keystroke> keys = [] {
        QList<Keystroke> list;
        // "order_it" gives 8 letters and 8 Backspaces, "users" 5 and 5: 26 keystrokes that end on
        // an empty word, so the sequence can start over without leaving text behind. Each letter
        // is sent as Key_A, with the real character in the text.
        for (const char* word : {"order_it", "users"}) {
            for (const char* c = word; *c; ++c)
                list.append({Qt::Key_A, QString(QChar(*c))});
            for (size_t i = 0; i < strlen(word); ++i)
                list.append({Qt::Key_Backspace, QString()});
        }
        return list;
    }();
    return keys;
}

// The prefix before each keystroke's list, for the search alone.
const QStringList& prefixes()
{
    // Replays keystrokes() so that entry i is the word as it stands after keystroke i: o, or, up
    // to order_it, then back down. Entries 15 and 25 are empty, where a word has been fully
    // erased.
    static const QStringList texts = [] {
        QStringList list;
        QString word;
        for (const Keystroke& stroke : keystrokes()) {
            if (stroke.key == Qt::Key_Backspace)
                word.chop(1);
            else
                word += stroke.text;
            list.append(word);
        }
        return list;
    }();
    return texts;
}

struct Lists {
    QStringList keywords, functions, types, tables, columns;
};

const Lists& lists()
{
    // Built once and shared by the search and the popup benchmark, which therefore work on the
    // same names. Both fetch it before their timed loops.
    static const Lists all = [] {
        const auto driver = DatabaseDriverFactory::createDriver(DatabaseType::postgres);
        return Lists{driver->getSQLKeywords(), driver->getSQLFunctions(), driver->getDataTypes(),
                     bench::tableNames(tableCount), columnNames()};
    }();
    return all;
}

void BM_FuzzySearchAlone(benchmark::State& state)
{
    const Lists& all = lists();
    qsizetype next = 0;
    for (auto _ : state) {
        const QString& prefix = prefixes()[next];
        // Every prefix is searched in full in all five lists, with nothing carried over from the
        // shorter prefix before it.
        for (const QStringList* list : {&all.keywords, &all.functions, &all.types, &all.tables, &all.columns}) {
            const QList<FuzzySearch::Match> matches = FuzzySearch::search(prefix, *list, false);
            // Keeps the compiler from dropping a search whose result is not used.
            benchmark::DoNotOptimize(matches.data());
        }
        next = (next + 1) % prefixes().size();
    }
}
BENCHMARK(BM_FuzzySearchAlone)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);

void BM_PopupKeystroke(benchmark::State& state)
{
    const Lists& all = lists();
    AutocompleteDataSource words;
    words.updateFromDriver(DatabaseDriverFactory::createDriver(DatabaseType::postgres).get());
    words.updateTables(all.tables);
    words.updateColumns(all.columns);
    QWidget window;
    window.resize(900, 700);
    SQLCodeEditor editor(AppSettings::shared(), &window);
    editor.setGeometry(window.rect());
    editor.setAutocompleteDataSource(&words);
    // The trailing space makes the first typed letter begin a new word after "from".
    editor.setText(QStringLiteral("select * from "));
    window.show();
    // A cursor made from a document starts at position 0, so it has to be moved to the end before
    // the editor takes it.
    QTextCursor end(editor.textView().document());
    end.movePosition(QTextCursor::End);
    editor.textView().setTextCursor(end);
    QApplication::processEvents();
    // Starts at 0 together with the fresh editor text, which keeps the index in step with what has
    // been typed.
    qsizetype next = 0;
    for (auto _ : state) {
        const Keystroke& stroke = keystrokes()[next];
        press(editor.textView(), stroke.key, stroke.text);
        QApplication::sendPostedEvents();
        window.repaint();
        next = (next + 1) % keystrokes().size();
    }
}
BENCHMARK(BM_PopupKeystroke)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);

std::string text(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, double> times = bench::runOffscreenBenchmarks(argc, argv);
    bool met = true;
    if (times.contains("BM_EditorKeystroke") && times.contains("BM_BareEditorKeystroke")) {
        const double editor = times.at("BM_EditorKeystroke"), bare = times.at("BM_BareEditorKeystroke");
        // Both limits count. With a bare editor at 10 ms, 18 ms is within twice that but over the
        // 16.67 ms frame, so it fails; with a bare editor at 5 ms, 10 ms passes.
        const bool fast = editor < frameMilliseconds && editor <= 2 * bare;
        met = met && fast;
        std::cout << "keystroke in a " << scriptLines << "-line script: " << text(editor) << " ms, "
                  << text(editor / bare) << "x a bare editor with the highlighter (" << text(bare)
                  << " ms); one frame is " << text(frameMilliseconds) << " ms: " << (fast ? "met" : "TOO SLOW") << '\n';
    }
    if (times.contains("BM_PopupKeystroke") && times.contains("BM_FuzzySearchAlone")) {
        const double popup = times.at("BM_PopupKeystroke"), search = times.at("BM_FuzzySearchAlone");
        // Only the frame limit decides here; the ratio to the search alone is printed for
        // information.
        const bool fast = popup < frameMilliseconds;
        met = met && fast;
        std::cout << "keystroke with its completion list, " << tableCount << " tables and " << columnCount
                  << " columns: " << text(popup) << " ms, " << text(popup / search) << "x the fuzzy search alone ("
                  << text(search) << " ms): " << (fast ? "within a frame" : "TOO SLOW") << '\n';
    }
    // met starts out true, so a filtered run that completes neither pair also exits with 0.
    return met ? 0 : 1;
}
