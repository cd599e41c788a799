/*
 * Checks that the new-connection notification brings up the connection window with its type
 * chooser, and that sending it again leaves an open form alone.
 */
#include "app/ConnectionWindow.h"
#include "views/AppNotifications.h"

#include "views/connection/ConnectionFormFixture.h"

namespace vorn {
namespace {

using ConnectionWindowFormTest = test::ConnectionFormFixture;

TEST_F(ConnectionWindowFormTest, TheChooserStartsTheFlowAndAnOpenFormStaysAsTyped)
{
    ConnectionWindow window(*manager);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ConnectionSelectionView& selection = window.selectionView();
    // Minimized first, so the notification has to restore the window as well as open the chooser.
    window.showMinimized();
    Q_EMIT AppNotifications::shared().showNewConnectionFlow();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    QWidget* chooser = selection.openFlowPage();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->objectName(), QStringLiteral("typeChooser"));
    EXPECT_FALSE(selection.newConnectionButton().isVisible());

    click(child<QAbstractButton>(*chooser, QStringLiteral("PostgreSQL")));
    auto* form = qobject_cast<ConnectionFormView*>(selection.openFlowPage());
    ASSERT_TRUE(form);
    QTest::keyClicks(&form->nameField(), QStringLiteral("Half typed"));
    Q_EMIT AppNotifications::shared().showNewConnectionFlow();
    EXPECT_EQ(selection.openFlowPage(), form);
    EXPECT_EQ(form->nameField().text(), QStringLiteral("Half typed"));

    window.close();
    EXPECT_EQ(selection.openFlowPage(), nullptr) << "the form closes with its window";
    // The window is closed by now, so isVisible() would be false in any case; isVisibleTo() asks
    // whether the button would show along with its window.
    EXPECT_TRUE(selection.newConnectionButton().isVisibleTo(&window));
}

}  // namespace
}  // namespace vorn
