// Every text of the grid, the sidebar, the table palette and the bars meets
// 4.5:1 against what lies under it, in the light and the dark appearance.
// The windows are painted without antialiased text, so each text pixel has
// the colour the text was painted in; the ratios come from those pixels.
#include "app/Appearance.h"

#include "models/AppSettings.h"
#include "models/UpdateRowEdit.h"
#include "models/EditBuffer.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "views/commandpalette/CommandPaletteOverlay.h"
#include "views/commandpalette/CommandPaletteView.h"
#include "views/components/BarButton.h"
#include "views/components/ReadableColor.h"
#include "views/grid/DataGridEditState.h"
#include "views/grid/DataGridModel.h"
#include "views/grid/DataGridView.h"
#include "views/sidebar/DatabaseSidebarView.h"
#include "views/sidebar/SidebarTableList.h"
#include "views/sidebar/SidebarTableModel.h"
#include "views/browser/TableBrowserView.h"
#include "views/tabs/TabModel.h"
#include "views/tabs/TableTabBinding.h"
#include "views/window/MainDatabaseView.h"
#include "views/window/TabContentArea.h"

#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"
#include "views/grid/GridFixtures.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// The contrast of the text in `area`: its most frequent colour is taken as
// the background, the colour furthest from it as the text. 0 without text.
double textContrast(const QImage& image, const QRect& area)
{
    // Each distinct colour is mapped to the number of pixels that have it. This works because the
    // text is not antialiased; blended glyph edges would add many in-between colours.
    QHash<QRgb, int> counts;
    // Clipping keeps pixel() within the image. An area wholly outside it leaves an empty
    // rectangle, so the loops do not run and the result is 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    // A single colour means nothing was painted on the background. The 0 then fails the first
    // check in expectReadable.
    if (counts.size() < 2)
        return 0;
    // The search starts from an arbitrary entry, since QHash has no fixed order. Only a strictly
    // larger count replaces it, so on a tie either colour may end up as the background.
    QRgb background = counts.cbegin().key();
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        if (count.value() > counts.value(background))
            background = count.key();
    // Anything painted in the area counts as text here, frames and symbols too. Callers therefore
    // shrink their rectangles so that a strong border cannot hide weak text.
    double highest = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        highest = std::max(highest, contrastRatio(QColor(count.key()), QColor(background)));
    return highest;
}

// Each test runs once per appearance name, which arrives as the parameter. The appearance and the
// font are application-wide, so TearDown has to put both back for the tests that follow.
class TextContrastTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        Appearance::apply(QString::fromLatin1(GetParam()));
        QFont font = QApplication::font();
        // Must be in place before a test builds its widgets, as textContrast relies on glyph
        // pixels having the pure text colour.
        font.setStyleStrategy(QFont::NoAntialias);
        QApplication::setFont(font);
    }
    void TearDown() override
    {
        // m_font was read when the fixture was constructed, before SetUp changed the application
        // font, so it still holds the earlier one.
        QApplication::setFont(m_font);
        Appearance::apply(QStringLiteral("system"));
    }

    // Both checks are non-fatal, so one unreadable text does not hide the others; `what` names the
    // place in the failure message.
    static void expectReadable(const QImage& image, const QRect& area, const std::string& what)
    {
        const double contrast = textContrast(image, area);
        // Catches the 0 that textContrast gives for an area of one colour, which would otherwise
        // look like merely poor contrast.
        EXPECT_GT(contrast, 1.0) << what << ": no text painted";
        EXPECT_GE(contrast, minimumTextContrast) << what;
    }

    // Constructed before SetUp and destroyed after TearDown, so both calls of Appearance::apply
    // happen during its lifetime.
    test::TemporaryPreferences preferences;
    QFont m_font = QApplication::font();
};

TEST_P(TextContrastTest, GridCellsInEveryState)
{
    DataGridView grid;
    grid.resize(700, 400);
    // The first column names the state its row is put into below. The second holds nulls and an
    // empty string, and the loop demands visible text there too, so a cell painted blank fails.
    grid.setResult(test::makeResult({{"name", "text"}, {"note", "text"}},
                                    {{u"plain"_qs, std::nullopt},
                                     {u"striped"_qs, u""_qs},
                                     {u"selected"_qs, std::nullopt},
                                     {u"deleted"_qs, std::nullopt},
                                     {u"edited"_qs, u"x"_qs}}));
    grid.show();
    DataGridModel& model = *grid.gridModel();
    // Rows count from 0: row 3 is the one named "deleted", and cell {4, 1} is the "x" of the row
    // named "edited".
    model.deleteRows({3});
    model.editCell({4, 1}, QStringLiteral("typed"));
    ASSERT_TRUE(model.createNewRow());
    // Row 2 is the one named "selected"; the second argument places the cell in its first column.
    grid.setSelection(RowRanges::single(2), CellEdit{2, 0});
    // Pending layout and paint events are handled before the geometry is read and the picture
    // taken.
    QCoreApplication::processEvents();

    // The viewport is grabbed rather than the whole grid because visualRect answers in viewport
    // coordinates.
    const QImage cells = grid.viewport()->grab().toImage();
    // Bounded by the model's own count, so the row added by createNewRow is checked along with the
    // five from the result.
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            // Inside the focus frame, which is drawn along the cell's edges.
            const QRect text = grid.visualRect(model.index(row, column)).adjusted(5, 6, -5, -6);
            expectReadable(cells, text, "row " + std::to_string(row) + " column " + std::to_string(column));
        }
    }
    // The row numbers belong to a widget of their own, so they need a separate picture and
    // positions relative to that header.
    QHeaderView& numbers = *grid.verticalHeader();
    const QImage numberColumn = numbers.grab().toImage();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QRect section(0, numbers.sectionViewportPosition(row), numbers.width(), numbers.sectionSize(row));
        expectReadable(numberColumn, section.adjusted(2, 6, -2, -6), "row number " + std::to_string(row + 1));
    }
}

TEST_P(TextContrastTest, SidebarPaletteAndBars)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shop.db"));
    // Two tables are made because the wait below and the sidebar loop both count on exactly two
    // rows.
    test::makeSqliteFile(path, {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)"), QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY)"), QStringLiteral("INSERT INTO customers VALUES (1, 'Ada'), (2, NULL)")});
    ConnectionManager manager;
    MainDatabaseView view(std::make_shared<DatabaseSession>(test::sqliteConnection(path)), manager,
                          AppSettings::shared(), {});
    view.resize(1200, 800);
    view.show();
    // The table list arrives asynchronously. Without this wait the sidebar could be grabbed while
    // still empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.sidebar().tableModel().rowCount() == 2; }, 5000));
    view.tabModel().openTablePermanently(QStringLiteral("customers"));
    auto* table = qobject_cast<TableBrowserView*>(view.contentArea().currentWidget());
    ASSERT_NE(table, nullptr);
    // The total row count also arrives later, so the picture waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->binding().totalRowCount().has_value(); }, 5000));
    // A pending edit on a table other than the open one puts the window in its state with unsaved
    // changes. It is only buffered here, so its empty row identifier and values do not matter.
    view.editBuffer().addEdit(std::make_shared<UpdateRowEdit>(
        DatabaseEdit::Header::fresh(QStringLiteral("orders"), std::nullopt), RowIdentifier{}, ColumnValues{},
        ColumnValues{}));
    QTest::qWait(100);

    const QImage window = view.grab().toImage();
    // Child rectangles are relative to their own widget, while the picture covers the whole view;
    // mapTo supplies the offset between the two.
    const auto inWindow = [&](const QWidget* widget, const QRect& rect) {
        return rect.translated(widget->mapTo(&view, QPoint(0, 0)));
    };
    // Hidden labels, empty ones and those showing a pixmap have no text to measure and would fail
    // as "no text painted".
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty() && label->pixmap().isNull())
            expectReadable(window, inWindow(label, label->contentsRect()), "label " + label->text().toStdString());
    }
    // The 4 pixels taken off each side keep the button's edge out of the measurement.
    for (const BarButton* button : view.findChildren<BarButton*>()) {
        if (button->isVisible())
            expectReadable(window, inWindow(button, button->rect().adjusted(4, 4, -4, -4)),
                           "button " + button->text().toStdString());
    }
    const SidebarTableList& tables = view.sidebar().tableList();
    for (int row = 0; row < 2; ++row) {
        // The table's name, right of its symbol.
        const QRect name = tables.visualRect(view.sidebar().tableModel().index(row)).adjusted(40, 2, -2, -2);
        expectReadable(window, inWindow(tables.viewport(), name), "sidebar row " + std::to_string(row));
    }

    // The palette lies over a dimmed window; its own texts meet the minimum.
    view.showCommandPalette();
    // Fatal, because the overlay is dereferenced below.
    ASSERT_NE(view.commandPaletteOverlay(), nullptr);
    QTest::qWait(100);
    // The earlier picture was taken before the palette opened, so a second one is needed.
    const QImage withPalette = view.grab().toImage();
    CommandPaletteView& palette = view.commandPaletteOverlay()->panel();
    for (const QLabel* label : palette.findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty() && label->pixmap().isNull())
            expectReadable(withPalette, inWindow(label, label->contentsRect()),
                           "palette label " + label->text().toStdString());
    }
    // As in the sidebar, 40 pixels are cut off at the left so that a symbol's colours are not
    // taken for the text's.
    const QListView& matches = palette.list();
    for (int row = 0; row < matches.model()->rowCount(); ++row) {
        const QRect name = matches.visualRect(matches.model()->index(row, 0)).adjusted(40, 2, -2, -2);
        expectReadable(withPalette, inWindow(matches.viewport(), name), "palette row " + std::to_string(row));
    }
}

// The lambda uses the parameter as the test name's suffix, so a failure reads like
// GridCellsInEveryState/dark.
INSTANTIATE_TEST_SUITE_P(Appearances, TextContrastTest, ::testing::Values("light", "dark"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace vorn
