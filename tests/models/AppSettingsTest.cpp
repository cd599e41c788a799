#include "models/AppSettings.h"
#include "models/ColorHex.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>

using vorn::AppSettings;
using vorn::ColorHex;

namespace {

struct SettingCase {
    const char* key;
    QVariant defaultValue;
    QVariant otherValue;
};

const QList<SettingCase>& settingCases()
{
    static const QList<SettingCase> cases = {
        {"dataRowFontSize", 16.0, 12.5},
        {"dataRowFontFamily", QStringLiteral("SF Mono"), QStringLiteral("DejaVu Serif")},
        {"dataRowFontWeight", QStringLiteral("regular"), QStringLiteral("bold")},
        {"dataRowLineHeight", 36.0, 24.0},
        {"uiFontSize", 16.0, 11.0},
        {"uiFontFamily", QStringLiteral("SF Mono"), QStringLiteral("System")},
        {"uiFontWeight", QStringLiteral("medium"), QStringLiteral("light")},
        {"queryEditorFontSize", 18.0, 14.0},
        {"queryEditorFontFamily", QStringLiteral("SF Mono"), QStringLiteral("System")},
        {"queryEditorFontWeight", QStringLiteral("regular"), QStringLiteral("heavy")},
        {"sidebarRowVerticalPadding", 7.0, 0.0},
        {"useEstimatedRowCount", true, false},
        {"enableKeepalive", true, false},
        {"accentColorName", QStringLiteral("indigo"), QStringLiteral("FF8800")},
        {"appearanceMode", QStringLiteral("system"), QStringLiteral("dark")},
        {"openTableOnSingleClick", false, true},
        {"showAlternatingRows", true, false},
        {"showRowNumbers", true, false},
    };
    return cases;
}

QMetaProperty property(const char* name)
{
    const QMetaObject& meta = AppSettings::staticMetaObject;
    return meta.property(meta.indexOfProperty(name));
}

class AppSettingsTest : public ::testing::Test {
protected:
    // Writes a value straight into the store, as another program (or an older
    // version) might have left it.
    void store(const QString& key, const QVariant& value)
    {
        QSettings(preferences.filePath(), QSettings::IniFormat).setValue(key, value);
    }
    void setAccent(const QString& name) { settings.setAccentColorName(name); }

    vorn::test::TemporaryPreferences preferences;
    AppSettings& settings = AppSettings::shared();
};

TEST_F(AppSettingsTest, AFreshStoreReadsEveryDefault)
{
    ASSERT_EQ(settingCases().size(), 18);
    for (const SettingCase& c : settingCases()) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(property(c.key).isValid());
        EXPECT_EQ(property(c.key).read(&settings), c.defaultValue);
    }
}

TEST_F(AppSettingsTest, EveryWriteGoesToTheStoreUnderItsKeyAndSignals)
{
    QSignalSpy anyChange(&settings, &AppSettings::settingsChanged);
    for (const SettingCase& c : settingCases()) {
        SCOPED_TRACE(c.key);
        const QMetaProperty setting = property(c.key);
        QSignalSpy changed(&settings, setting.notifySignal());
        ASSERT_TRUE(setting.write(&settings, c.otherValue));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(setting.read(&settings), c.otherValue);
        // The value is in the file at once, under the setting's own name.
        QSettings stored(preferences.filePath(), QSettings::IniFormat);
        EXPECT_EQ(stored.value(QString::fromLatin1(c.key)).toString(), c.otherValue.toString());
    }
    EXPECT_EQ(anyChange.count(), settingCases().size());
}

TEST_F(AppSettingsTest, ReadsTheStoreAtEveryAccess)
{
    EXPECT_TRUE(settings.enableKeepalive());
    store(QStringLiteral("enableKeepalive"), false);
    EXPECT_FALSE(settings.enableKeepalive());
    store(QStringLiteral("dataRowFontSize"), 20.5);
    EXPECT_EQ(settings.dataRowFontSize(), 20.5);
}

TEST_F(AppSettingsTest, UnreadableStoredValuesReadAsTheDefault)
{
    store(QStringLiteral("dataRowFontSize"), QStringLiteral("large"));
    store(QStringLiteral("uiFontSize"), QStringLiteral("nan"));
    store(QStringLiteral("queryEditorFontSize"), QStringList{QStringLiteral("1"), QStringLiteral("2")});
    store(QStringLiteral("enableKeepalive"), QStringLiteral("maybe"));
    store(QStringLiteral("openTableOnSingleClick"), QStringLiteral("1"));
    store(QStringLiteral("accentColorName"), QStringList{QStringLiteral("red"), QStringLiteral("blue")});
    EXPECT_EQ(settings.dataRowFontSize(), 16.0);
    EXPECT_EQ(settings.uiFontSize(), 16.0);
    EXPECT_EQ(settings.queryEditorFontSize(), 18.0);
    EXPECT_TRUE(settings.enableKeepalive());
    EXPECT_FALSE(settings.openTableOnSingleClick());
    EXPECT_EQ(settings.accentColorName(), QStringLiteral("indigo"));
}

TEST_F(AppSettingsTest, AccentColourByNameThenHexThenIndigo)
{
    const QColor indigo = AppSettings::availableColors().front().color;
    EXPECT_EQ(AppSettings::availableColors().front().name, QStringLiteral("indigo"));
    EXPECT_EQ(settings.getAccentColor(), indigo);

    for (const AppSettings::NamedColor& entry : AppSettings::availableColors()) {
        setAccent(entry.name);
        EXPECT_EQ(settings.getAccentColor(), entry.color) << entry.name.toStdString();
    }
    setAccent(QStringLiteral("FF0000"));
    EXPECT_EQ(settings.getAccentColor(), QColor(255, 0, 0));
    for (const char* rejected : {"", "F00", "Teal", "not a colour"}) {
        setAccent(QString::fromLatin1(rejected));
        EXPECT_EQ(settings.getAccentColor(), indigo) << rejected;
    }
}

TEST_F(AppSettingsTest, ContrastColourFollowsTheLuminanceThreshold)
{
    const struct {
        const char* accent;
        Qt::GlobalColor contrast;
    } cases[] = {
        {"767676", Qt::black},  // grey 118: luminance 0.1812
        {"757575", Qt::white},  // grey 117: luminance 0.1779
        {"FFFF00", Qt::black},
        {"0000FF", Qt::white},
        {"FFFFFF", Qt::black},
        {"000000", Qt::white},
        {"yellow", Qt::black},
        {"indigo", Qt::white},
    };
    for (const auto& c : cases) {
        setAccent(QString::fromLatin1(c.accent));
        EXPECT_EQ(settings.getAccentContrastColor(), QColor(c.contrast)) << c.accent;
    }
}

TEST_F(AppSettingsTest, WeightNamesMatchExactly)
{
    const QStringList names = {QStringLiteral("ultraLight"), QStringLiteral("thin"), QStringLiteral("light"),
                               QStringLiteral("regular"), QStringLiteral("medium"), QStringLiteral("semibold"),
                               QStringLiteral("bold"), QStringLiteral("heavy"), QStringLiteral("black")};
    ASSERT_EQ(AppSettings::availableWeights().size(), names.size());
    int lastWeight = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(AppSettings::availableWeights()[i].name, names[i]);
        const QFont::Weight weight = AppSettings::getFontWeight(names[i]);
        EXPECT_GT(int(weight), lastWeight) << "weights grow from ultraLight to black";
        EXPECT_EQ(AppSettings::getNSFontWeight(names[i]), weight);
        lastWeight = weight;
    }
    EXPECT_EQ(AppSettings::getFontWeight(QStringLiteral("medium")), QFont::Medium);
    EXPECT_EQ(AppSettings::getFontWeight(QStringLiteral("Bold")), QFont::Normal);
    EXPECT_EQ(AppSettings::getNSFontWeight(QString()), QFont::Normal);
}

// A family that is installed and differs from both platform fonts.
QString otherInstalledFamily()
{
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    const QString application = QGuiApplication::font().family();
    for (const QString& family : QFontDatabase::families()) {
        if (family != fixed && family != application && !family.startsWith(u'.'))
            return family;
    }
    return {};
}

TEST_F(AppSettingsTest, FontsFromFamilySizeAndWeight)
{
    QFont font = settings.getDataRowNSFont();
    EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_EQ(settings.getUINSFont().weight(), QFont::Medium);
    EXPECT_EQ(settings.getQueryEditorNSFont().pixelSize(), 18);

    settings.setQueryEditorFontFamily(QStringLiteral("System"));
    settings.setQueryEditorFontWeight(QStringLiteral("bold"));
    font = settings.getQueryEditorNSFont();
    EXPECT_EQ(font.family(), QGuiApplication::font().family());
    EXPECT_EQ(font.weight(), QFont::Bold);

    const QString installed = otherInstalledFamily();
    ASSERT_FALSE(installed.isEmpty());
    settings.setDataRowFontFamily(installed);
    settings.setDataRowFontWeight(QStringLiteral("bold"));
    settings.setDataRowFontSize(13);
    font = settings.getDataRowNSFont();
    EXPECT_EQ(font.family(), installed);
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(font.weight(), QFont::Normal) << "the weight is not applied to a named family";

    // Not installed, or "SF Mono" in another letter case: the application
    // font in the size and weight set.
    for (const char* missing : {"No Such Family 4711", "sf mono"}) {
        settings.setUiFontFamily(QString::fromLatin1(missing));
        settings.setUiFontWeight(QStringLiteral("semibold"));
        font = settings.getUINSFont();
        EXPECT_EQ(font.family(), QGuiApplication::font().family()) << missing;
        EXPECT_EQ(font.weight(), QFont::DemiBold);
        EXPECT_EQ(font.pixelSize(), 16);
        EXPECT_EQ(settings.getUIFont().family(), QString::fromLatin1(missing)) << "left to the font system";
    }
}

TEST_F(AppSettingsTest, AvailableFontsStartWithThePlatformFonts)
{
    const QStringList fonts = AppSettings::availableFonts();
    ASSERT_GE(fonts.size(), 3);
    EXPECT_EQ(fonts[0], QStringLiteral("System"));
    EXPECT_EQ(fonts[1], QStringLiteral("SF Mono"));
    EXPECT_EQ(QSet<QString>(fonts.begin(), fonts.end()).size(), fonts.size());
    EXPECT_TRUE(std::is_sorted(fonts.begin() + 2, fonts.end()));
    for (const QString& family : fonts)
        EXPECT_FALSE(family.startsWith(u'.')) << family.toStdString();
    EXPECT_TRUE(fonts.contains(otherInstalledFamily()));
}

}  // namespace
