/*
 * Runs the connection selection view on a ConnectionManager backed by temporary preferences and
 * checks which page is visible, what is reported about unusable records and when the list's
 * shortcut acts. A test may first put records in the store; show() then builds a new manager and
 * view from it. After that the tests act through the manager, page switches or key clicks and read
 * the result from the visible page.
 */
#include "views/connection/ConnectionSelectionView.h"

#include "ConnectionListFixture.h"
#include "utilities/PreferencesStore.h"

#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>

namespace vorn {
namespace {

using test::savedConnection;

class ConnectionSelectionViewTest : public ::testing::Test {
protected:
    void show()
    {
        // The old view was built on the old manager, so it has to go before that manager is
        // replaced.
        view.reset();
        manager = std::make_unique<ConnectionManager>();
        view = std::make_unique<ConnectionSelectionView>(*manager);
        view->resize(800, 500);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Recognises the page by its direct parent, a QStackedWidget, and by being visible. It returns
    // null if no widget fits, and it needs show() first because it dereferences view.
    QWidget* shownPage() const
    {
        for (QWidget* page : view->findChildren<QWidget*>()) {
            if (page->isVisible() && page->parentWidget() && page->parentWidget()->inherits("QStackedWidget"))
                return page;
        }
        return nullptr;
    }

    test::TemporaryPreferences preferences;
    std::unique_ptr<ConnectionManager> manager;
    std::unique_ptr<ConnectionSelectionView> view;
};

TEST_F(ConnectionSelectionViewTest, TheEmptyStateGivesWayToTheListOnceAConnectionIsSaved)
{
    show();
    EXPECT_FALSE(view->isShowingConnectionList());
    EXPECT_FALSE(view->storeProblems().isVisible());
    const QList<QLabel*> labels = shownPage()->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first()->text(), QStringLiteral("No saved connections"));

    manager->saveConnection(savedConnection(QStringLiteral("Shop"), std::nullopt, 0));
    EXPECT_TRUE(view->isShowingConnectionList());
    EXPECT_EQ(shownPage(), &view->connectionList());
}

TEST_F(ConnectionSelectionViewTest, RecordsTheStoreCannotUseAreReportedAboveTheList)
{
    const Connection kept = savedConnection(QStringLiteral("Kept"), std::nullopt, 0);
    {
        // The inner scope destroys the QSettings, which writes out its changes, before show()
        // builds the manager that reads them.
        const std::unique_ptr<QSettings> store = PreferencesStore::open();
        const QString record = QString::fromUtf8(QJsonDocument(kept.toJson()).toJson(QJsonDocument::Compact));
        store->setValue(ConnectionManager::connectionsKey, u'[' + record + QStringLiteral(",{\"name\":\"Broken\"}]"));
    }
    show();
    ASSERT_FALSE(manager->storeProblems().isEmpty());
    EXPECT_TRUE(view->storeProblems().isVisible());
    EXPECT_EQ(view->storeProblems().textFormat(), Qt::PlainText);
    for (const QString& problem : manager->storeProblems())
        EXPECT_TRUE(view->storeProblems().text().contains(problem));
    EXPECT_TRUE(view->isShowingConnectionList());
    EXPECT_EQ(view->connectionList().model()->rowCount(), 1);
}

TEST_F(ConnectionSelectionViewTest, TheListsShortcutsRestWhileAnotherPageIsShown)
{
    // This manager only fills the store; show() replaces it, so the view gets the connection by
    // loading it.
    manager = std::make_unique<ConnectionManager>();
    manager->saveConnection(savedConnection(QStringLiteral("Shop"), std::nullopt, 0));
    show();
    QSignalSpy opened(view.get(), &ConnectionSelectionView::openRequested);
    view->activateWindow();
    // Shortcuts need an active window; without this wait, a count of zero below would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    auto* form = new QWidget;
    view->showPage(form);
    EXPECT_EQ(shownPage(), form);
    QTest::keyClick(view.get(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(opened.count(), 0);

    view->showConnectionList();
    QTest::keyClick(view.get(), Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().value<Connection>().name, QStringLiteral("Shop"));
}

}  // namespace
}  // namespace vorn
