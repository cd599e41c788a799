/*
 * Operates a shown SettingsView with keyboard and mouse and compares the control, the AppSettings
 * property and the text in the preference store. A control's object name is also its preference
 * key, while the accent colour is set through swatches named "accent-" plus the colour. Tests that
 * need stored values write them before the view is built, because showing it must reflect them
 * without writing anything back. The view and the checks share the one AppSettings object, and the
 * tests count on starting from default values.
 */
#include "views/settings/SettingsView.h"

#include "models/AppSettings.h"
#include "utilities/PreferencesStore.h"
#include "views/settings/AccentColorBar.h"
#include "views/settings/ColorSwatch.h"

#include "support/TemporaryPreferences.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

class SettingsViewTest : public ::testing::Test {
protected:
    static void store(const QString& key, const QVariant& value)
    {
        auto preferences = PreferencesStore::open();
        preferences->setValue(key, value);
        // Forces the value out to the file at once, so that storeBytes sees it and a store opened
        // later reads it.
        preferences->sync();
    }

    // Opens the store anew and so reads what was written, not what a control holds. A missing key
    // gives an empty string, which the tests use to prove that nothing was stored.
    static QString stored(const QString& key) { return PreferencesStore::open()->value(key).toString(); }

    // The raw file shows any added or rewritten key, even one that no test asks for. An unreadable
    // file gives an empty array, so callers must check that the first snapshot is not empty.
    QByteArray storeBytes() const
    {
        QFile file(preferences.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<SettingsView> shownView()
    {
        auto view = std::make_unique<SettingsView>(settings);
        // The unique_ptr owns the view. If closing deleted it too, it would be destroyed twice,
        // and it could not be closed and shown again.
        view->setAttribute(Qt::WA_DeleteOnClose, false);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QCoreApplication::processEvents();
        return view;
    }

    // Picks the entry holding value with the keyboard, as a user would.
    static void choose(QComboBox& box, const QString& value)
    {
        const int index = box.findData(value);
        ASSERT_GE(index, 0) << value.toStdString();
        {
            // Moves to a neighbouring entry with signals blocked, so that this step is not taken
            // for the user's choice and the key press after it is a real change. For index 3 it
            // selects 2 and presses Down; for index 0 it selects 1 and presses Up, which needs a
            // list of at least two entries.
            const QSignalBlocker blocker(box);
            box.setCurrentIndex(index > 0 ? index - 1 : 1);
        }
        box.setFocus();
        QTest::keyClick(&box, index > 0 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(box.currentIndex(), index);
    }

    test::TemporaryPreferences preferences;
    AppSettings& settings = AppSettings::shared();
};

TEST_F(SettingsViewTest, EachControlWritesItsKeyAndTheSettingFollows)
{
    // The key serves four times: as object name of the control, as key in the store, as property
    // name of AppSettings and as stem of the change signal.
    struct Case {
        const char* key;
        QVariant value;
    };
    // Installed families differ between machines, so one is taken from the list the settings
    // offer.
    const QString installedFamily = AppSettings::availableFonts().last();
    const Case cases[] = {
        {"dataRowFontSize", 23.0},
        {"dataRowFontFamily", QStringLiteral("System")},
        {"dataRowFontWeight", QStringLiteral("bold")},
        {"dataRowLineHeight", 48.0},
        {"uiFontSize", 8.0},
        {"uiFontFamily", installedFamily},
        {"uiFontWeight", QStringLiteral("ultraLight")},
        {"queryEditorFontSize", 40.0},
        {"queryEditorFontFamily", QStringLiteral("System")},
        {"queryEditorFontWeight", QStringLiteral("black")},
        {"sidebarRowVerticalPadding", 0.0},
        {"useEstimatedRowCount", false},
        {"enableKeepalive", false},
        {"accentColorName", QStringLiteral("teal")},
        {"appearanceMode", QStringLiteral("dark")},
        {"openTableOnSingleClick", true},
        {"showAlternatingRows", false},
        {"showRowNumbers", false},
    };
    const std::unique_ptr<SettingsView> view = shownView();
    for (const Case& item : cases) {
        SCOPED_TRACE(item.key);
        const QString key = QLatin1String(item.key);
        // The leading "2" is what Qt's SIGNAL macro puts before a signature. Adding it by hand
        // lets the signal be named at run time, for example 2uiFontSizeChanged().
        QSignalSpy changed(&settings, QByteArray("2") + item.key + "Changed()");
        QWidget* control = view->findChild<QWidget*>(key);
        ASSERT_NE(control, nullptr);
        if (auto* box = qobject_cast<QSpinBox*>(control)) {
            box->setFocus();
            // The typed digits must replace the old number, not be added to it; Return then
            // commits the entry.
            box->selectAll();
            QTest::keyClicks(box, QString::number(item.value.toInt()));
            QTest::keyClick(box, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QComboBox*>(control)) {
            choose(*box, item.value.toString());
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            // A click only toggles, so the box must start in the opposite state or the click would
            // lead away from the wanted value.
            ASSERT_NE(box->isChecked(), item.value.toBool());
            QTest::mouseClick(box, Qt::LeftButton);
        } else {
            // The accent colour's control is none of the three kinds above; its value is picked by
            // clicking the matching swatch, here accent-teal.
            auto* swatch = view->findChild<ColorSwatch*>(QStringLiteral("accent-") + item.value.toString());
            ASSERT_NE(swatch, nullptr);
            QTest::mouseClick(swatch, Qt::LeftButton);
        }
        // The store is compared as text, where 23.0 reads "23"; the property is compared as a
        // typed value.
        EXPECT_EQ(stored(key), item.value.toString());
        EXPECT_EQ(settings.property(item.key), item.value);
        // Typing may pass through values in between, such as 2 on the way to 23, so more than one
        // signal is accepted.
        EXPECT_GE(changed.count(), 1);
    }
    // The grid font is put together from several settings; the values stored in the first cases
    // must all have reached it.
    const QFont grid = settings.getDataRowNSFont();
    EXPECT_EQ(grid.pixelSize(), 23);
    EXPECT_EQ(grid.weight(), QFont::Bold);
}

// A control may show something other than what is stored, but the stored text stays as it is until
// the user changes that very setting.
TEST_F(SettingsViewTest, ShowingWritesNothingAndOutOfRangeValuesShowClampedUntilChanged)
{
    store(QStringLiteral("dataRowFontSize"), 99.5);
    store(QStringLiteral("dataRowLineHeight"), 3);
    store(QStringLiteral("sidebarRowVerticalPadding"), -4);
    store(QStringLiteral("uiFontSize"), 12.6);
    store(QStringLiteral("uiFontFamily"), QStringLiteral("No Such Family"));
    store(QStringLiteral("uiFontWeight"), QStringLiteral("extraFat"));
    store(QStringLiteral("accentColorName"), QStringLiteral("#FF8800"));
    const QByteArray before = storeBytes();
    ASSERT_FALSE(before.isEmpty());
    // Created after the values are stored and before the view exists, so it counts only what
    // building and showing the view sets off.
    QSignalSpy changed(&settings, &AppSettings::settingsChanged);

    const std::unique_ptr<SettingsView> view = shownView();
    EXPECT_EQ(storeBytes(), before);
    EXPECT_EQ(changed.count(), 0);
    const auto spinValue = [&](const char* key) { return view->findChild<QSpinBox*>(QLatin1String(key))->value(); };
    const auto comboText = [&](const char* key) {
        return view->findChild<QComboBox*>(QLatin1String(key))->currentText();
    };
    // Limits apply to what is shown: 99.5 appears as 40, 3 as 10 and -4 as 0. The fraction in 12.6
    // is rounded, giving 13.
    EXPECT_EQ(spinValue("dataRowFontSize"), 40);
    EXPECT_EQ(spinValue("dataRowLineHeight"), 10);
    EXPECT_EQ(spinValue("sidebarRowVerticalPadding"), 0);
    EXPECT_EQ(spinValue("uiFontSize"), 13);
    // A family or weight that is not on offer is shown under its stored name instead of being
    // replaced by a default.
    EXPECT_EQ(comboText("uiFontFamily"), QStringLiteral("No Such Family"));
    EXPECT_EQ(comboText("uiFontWeight"), QStringLiteral("extraFat"));
    // This key was never stored, so the box shows the default's label, and showing it must not
    // create the key.
    EXPECT_EQ(comboText("dataRowFontFamily"), QStringLiteral("System Fixed-Width Font"));
    EXPECT_EQ(stored(QStringLiteral("dataRowFontFamily")), QString());

    // Closing and showing again still writes nothing.
    view->close();
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(storeBytes(), before);

    auto* size = view->findChild<QSpinBox*>(QStringLiteral("dataRowFontSize"));
    size->setFocus();
    QTest::keyClick(size, Qt::Key_Down);
    // The step starts from the 40 on show, not from the stored 99.5, and so writes 39. The line
    // height beside it keeps its out-of-range 3.
    EXPECT_EQ(stored(QStringLiteral("dataRowFontSize")), QStringLiteral("39"));
    EXPECT_EQ(stored(QStringLiteral("dataRowLineHeight")), QStringLiteral("3"));
}

TEST_F(SettingsViewTest, EachSwatchMarksAndStoresItsColour)
{
    const std::unique_ptr<SettingsView> view = shownView();
    const QList<ColorSwatch*> swatches = view->accentColorBar().swatches();
    const QList<AppSettings::NamedColor>& colors = AppSettings::availableColors();
    // The bar holds one swatch per named colour, in the same order as the list, and the custom
    // swatch at the end. The loop below pairs the two lists by index.
    ASSERT_EQ(swatches.size(), colors.size() + 1);
    ASSERT_EQ(swatches.last(), &view->accentColorBar().customSwatch());
    EXPECT_TRUE(swatches.first()->isChecked()) << "indigo is the default";
    for (qsizetype i = 0; i < colors.size(); ++i) {
        SCOPED_TRACE(colors.at(i).name.toStdString());
        EXPECT_EQ(swatches.at(i)->color(), colors.at(i).color);
        QTest::mouseClick(swatches.at(i), Qt::LeftButton);
        EXPECT_EQ(stored(QStringLiteral("accentColorName")), colors.at(i).name);
        EXPECT_EQ(settings.getAccentColor(), colors.at(i).color);
        // After a click just that swatch is marked; the loop includes the custom one.
        for (ColorSwatch* swatch : swatches)
            EXPECT_EQ(swatch->isChecked(), swatch == swatches.at(i)) << swatch->objectName().toStdString();
    }
}

TEST_F(SettingsViewTest, TheCustomSwatchStoresHexFromTheColourDialog)
{
    const std::unique_ptr<SettingsView> view = shownView();
    AccentColorBar& bar = view->accentColorBar();
    ColorSwatch& custom = bar.customSwatch();

    // Cancel keeps the colour in use, and the custom swatch unmarked.
    QTest::mouseClick(&custom, Qt::LeftButton);
    // The dialog opens asynchronously after the click, so its pointer has to be waited for before
    // it is used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.colorDialog() && bar.colorDialog()->isVisible(); }));
    EXPECT_FALSE(custom.isChecked());
    bar.colorDialog()->reject();
    // Cancelling must leave the key absent, not store the default's name; the first swatch stays
    // marked because the default still applies.
    EXPECT_EQ(stored(QStringLiteral("accentColorName")), QString());
    EXPECT_TRUE(bar.swatches().first()->isChecked());

    QTest::mouseClick(&custom, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.colorDialog() != nullptr; }));
    bar.colorDialog()->setCurrentColor(QColor(0x12, 0xab, 0x34));
    bar.colorDialog()->accept();
    // Stored as upper-case hex without a leading #, though a text with one is read as well, as the
    // next test shows.
    EXPECT_EQ(stored(QStringLiteral("accentColorName")), QStringLiteral("12AB34"));
    EXPECT_EQ(settings.getAccentColor(), QColor(0x12, 0xab, 0x34));
    EXPECT_TRUE(custom.isChecked());
    EXPECT_EQ(custom.color(), QColor(0x12, 0xab, 0x34));
    EXPECT_FALSE(bar.swatches().first()->isChecked());

    // A named swatch afterwards takes the mark back; the custom one drops its colour.
    QTest::mouseClick(bar.swatches().at(2), Qt::LeftButton);
    EXPECT_FALSE(custom.isChecked());
    EXPECT_FALSE(custom.color().isValid());
}

// Covers the forms a stored text may take: a colour's name, six hex digits, eight hex digits, and
// a text that is neither, for which the default indigo is marked.
TEST_F(SettingsViewTest, AStoredAccentTextMarksItsSwatch)
{
    struct Case {
        const char* stored;
        const char* marked;
        QColor customColor;
    };
    // In eight digits the alpha comes first: 80112233 is alpha 80 with colour 112233, whereas
    // QColor's constructor takes alpha last.
    const Case cases[] = {
        {"pink", "accent-pink", QColor()},
        {"#FF8800", "accent-custom", QColor(0xff, 0x88, 0x00)},
        {"80112233", "accent-custom", QColor(0x11, 0x22, 0x33, 0x80)},
        {"not a colour", "accent-indigo", QColor()},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.stored);
        store(QStringLiteral("accentColorName"), QLatin1String(item.stored));
        // Built anew for each case, after the text is stored, so the marks come from reading the
        // store and not from a click.
        const std::unique_ptr<SettingsView> view = shownView();
        for (ColorSwatch* swatch : view->accentColorBar().swatches())
            EXPECT_EQ(swatch->isChecked(), swatch->objectName() == QLatin1String(item.marked))
                << swatch->objectName().toStdString();
        // Unless the custom swatch is the marked one, it has no colour, which an invalid QColor
        // stands for.
        EXPECT_EQ(view->accentColorBar().customSwatch().color(), item.customColor);
        // Showing must not rewrite the text into another form: #FF8800 keeps its # and the unknown
        // text stays too.
        EXPECT_EQ(stored(QStringLiteral("accentColorName")), QLatin1String(item.stored));
    }
}

}  // namespace
}  // namespace vorn
