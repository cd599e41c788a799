/*
 * Keeps the user's preferences in a persistent store and derives fonts and colours from them.
 * Nothing is cached: getters read the store on each call and fall back to a default when the value
 * is missing or unusable, and setters go through write, which stores first and then signals. The
 * font getters combine a family, a size and a weight setting into one QFont, while the accent
 * colour comes from a name or a hex text and decides in turn whether black or white text goes on
 * it.
 */
#include "AppSettings.h"

#include "ColorHex.h"
#include "utilities/PreferencesStore.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <cmath>

namespace vorn {

namespace {
// These two names are stored like any family, but builtInFont compares against them before an
// installed family is looked up.
const QString monospacedFamily = QStringLiteral("SF Mono");
const QString systemFamily = QStringLiteral("System");

QFont sizedFont(QFont font, double size)
{
    // A size of zero or below leaves the font's own size in place, as setPixelSize accepts only
    // positive values. Others are rounded: 15.6 becomes 16 pixels.
    if (size > 0)
        font.setPixelSize(qRound(size));  // sizes in points are pixels here, so row heights match
    return font;
}

QFont weightedFont(QFont font, double size, QFont::Weight weight)
{
    font = sizedFont(font, size);
    font.setWeight(weight);
    return font;
}

// "SF Mono" and "System" name the platform's own fonts; nothing for any
// other family.
std::optional<QFont> builtInFont(const QString& family, double size, QFont::Weight weight)
{
    if (family == monospacedFamily)
        return weightedFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), size, weight);
    if (family == systemFamily)
        return weightedFont(QGuiApplication::font(), size, weight);
    return std::nullopt;
}

// Tries the built-in names, then an installed family, then the application font, so a stored
// family that is no longer installed still gives a usable font at the chosen size. The weight is
// applied to the first and last of these; an installed family keeps its default.
QFont installedOrSystemFont(const QString& family, double size, const QString& weightName)
{
    const QFont::Weight weight = AppSettings::getNSFontWeight(weightName);
    if (std::optional<QFont> font = builtInFont(family, size, weight))
        return *font;
    if (QFontDatabase::hasFamily(family))
        return sizedFont(QFont(family), size);
    return weightedFont(QGuiApplication::font(), size, weight);
}

double linearised(double component)
{
    return component <= 0.03928 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}
}  // namespace

AppSettings& AppSettings::shared()
{
    // Created on the first call and shared from then on, so a change made through it reaches
    // everyone connected to its signals.
    static AppSettings settings;
    return settings;
}

double AppSettings::readDouble(const QString& key, double fallback) const
{
    const QVariant value = PreferencesStore::open()->value(key);
    bool ok = false;
    double number = 0;
    // Numbers may come back from the store as text, so both forms are read. Other types, and a
    // missing value, leave ok false and give the fallback.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: number = value.toDouble(&ok); break;
    // The C locale reads "16.5" the same way whatever decimal separator the user's language has.
    case QMetaType::QString: number = QLocale::c().toDouble(value.toString().trimmed(), &ok); break;
    default: break;
    }
    // Text such as "inf" or "nan" can parse successfully, so finiteness is tested too. No range is
    // applied: a stored 0 is returned as 0.
    return ok && std::isfinite(number) ? number : fallback;
}

QString AppSettings::readString(const QString& key, const QString& fallback) const
{
    const QVariant value = PreferencesStore::open()->value(key);
    // Only a missing value or one of another type gives the fallback; an empty string that was
    // stored is returned as it is.
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

bool AppSettings::readBool(const QString& key, bool fallback) const
{
    return PreferencesStore::boolValue(*PreferencesStore::open(), key, fallback);
}

// Stores a value, then emits the setting's own signal and the general one. The order matters: a
// slot that calls the getter already sees the new value. Old and new values are not compared, so
// both signals also fire when nothing changed, and a slot that writes the same setting again would
// call itself endlessly.
void AppSettings::write(const QString& key, const QVariant& value, void (AppSettings::*changed)())
{
    PreferencesStore::open()->setValue(key, value);
    Q_EMIT(this->*changed)();
    Q_EMIT settingsChanged();
}

// The key has to be spelled the same here and in the setter, or changes would be stored where the
// getter does not look. The same goes for the pairs that follow.
double AppSettings::dataRowFontSize() const
{
    return readDouble(QStringLiteral("dataRowFontSize"), 16.0);
}

void AppSettings::setDataRowFontSize(double value)
{
    write(QStringLiteral("dataRowFontSize"), value, &AppSettings::dataRowFontSizeChanged);
}

QString AppSettings::dataRowFontFamily() const
{
    // The default resolves through builtInFont to the platform's fixed-width font, so it works
    // where no family of that name is installed.
    return readString(QStringLiteral("dataRowFontFamily"), QStringLiteral("SF Mono"));
}

void AppSettings::setDataRowFontFamily(const QString& value)
{
    write(QStringLiteral("dataRowFontFamily"), value, &AppSettings::dataRowFontFamilyChanged);
}

QString AppSettings::dataRowFontWeight() const
{
    return readString(QStringLiteral("dataRowFontWeight"), QStringLiteral("regular"));
}

void AppSettings::setDataRowFontWeight(const QString& value)
{
    write(QStringLiteral("dataRowFontWeight"), value, &AppSettings::dataRowFontWeightChanged);
}

double AppSettings::dataRowLineHeight() const
{
    // Stored apart from the font size: changing one does not adjust the other.
    return readDouble(QStringLiteral("dataRowLineHeight"), 36.0);
}

void AppSettings::setDataRowLineHeight(double value)
{
    write(QStringLiteral("dataRowLineHeight"), value, &AppSettings::dataRowLineHeightChanged);
}

double AppSettings::uiFontSize() const
{
    return readDouble(QStringLiteral("uiFontSize"), 16.0);
}

void AppSettings::setUiFontSize(double value)
{
    write(QStringLiteral("uiFontSize"), value, &AppSettings::uiFontSizeChanged);
}

QString AppSettings::uiFontFamily() const
{
    return readString(QStringLiteral("uiFontFamily"), QStringLiteral("SF Mono"));
}

void AppSettings::setUiFontFamily(const QString& value)
{
    write(QStringLiteral("uiFontFamily"), value, &AppSettings::uiFontFamilyChanged);
}

QString AppSettings::uiFontWeight() const
{
    // Interface text starts at medium weight, while data rows and the query editor start at
    // regular.
    return readString(QStringLiteral("uiFontWeight"), QStringLiteral("medium"));
}

void AppSettings::setUiFontWeight(const QString& value)
{
    write(QStringLiteral("uiFontWeight"), value, &AppSettings::uiFontWeightChanged);
}

double AppSettings::queryEditorFontSize() const
{
    return readDouble(QStringLiteral("queryEditorFontSize"), 18.0);
}

void AppSettings::setQueryEditorFontSize(double value)
{
    write(QStringLiteral("queryEditorFontSize"), value, &AppSettings::queryEditorFontSizeChanged);
}

QString AppSettings::queryEditorFontFamily() const
{
    return readString(QStringLiteral("queryEditorFontFamily"), QStringLiteral("SF Mono"));
}

void AppSettings::setQueryEditorFontFamily(const QString& value)
{
    write(QStringLiteral("queryEditorFontFamily"), value, &AppSettings::queryEditorFontFamilyChanged);
}

QString AppSettings::queryEditorFontWeight() const
{
    return readString(QStringLiteral("queryEditorFontWeight"), QStringLiteral("regular"));
}

void AppSettings::setQueryEditorFontWeight(const QString& value)
{
    write(QStringLiteral("queryEditorFontWeight"), value, &AppSettings::queryEditorFontWeightChanged);
}

double AppSettings::sidebarRowVerticalPadding() const
{
    return readDouble(QStringLiteral("sidebarRowVerticalPadding"), 7.0);
}

void AppSettings::setSidebarRowVerticalPadding(double value)
{
    write(QStringLiteral("sidebarRowVerticalPadding"), value, &AppSettings::sidebarRowVerticalPaddingChanged);
}

bool AppSettings::useEstimatedRowCount() const
{
    return readBool(QStringLiteral("useEstimatedRowCount"), true);
}

void AppSettings::setUseEstimatedRowCount(bool value)
{
    write(QStringLiteral("useEstimatedRowCount"), value, &AppSettings::useEstimatedRowCountChanged);
}

bool AppSettings::enableKeepalive() const
{
    return readBool(QStringLiteral("enableKeepalive"), true);
}

void AppSettings::setEnableKeepalive(bool value)
{
    write(QStringLiteral("enableKeepalive"), value, &AppSettings::enableKeepaliveChanged);
}

// Holds either a name from availableColors or a hex text. It is not checked here; getAccentColor
// interprets it.
QString AppSettings::accentColorName() const
{
    return readString(QStringLiteral("accentColorName"), QStringLiteral("indigo"));
}

void AppSettings::setAccentColorName(const QString& value)
{
    write(QStringLiteral("accentColorName"), value, &AppSettings::accentColorNameChanged);
}

QString AppSettings::appearanceMode() const
{
    // Returned as stored, without a check against a list of modes, so callers have to cope with an
    // unknown text.
    return readString(QStringLiteral("appearanceMode"), QStringLiteral("system"));
}

void AppSettings::setAppearanceMode(const QString& value)
{
    write(QStringLiteral("appearanceMode"), value, &AppSettings::appearanceModeChanged);
}

bool AppSettings::openTableOnSingleClick() const
{
    return readBool(QStringLiteral("openTableOnSingleClick"), false);
}

void AppSettings::setOpenTableOnSingleClick(bool value)
{
    write(QStringLiteral("openTableOnSingleClick"), value, &AppSettings::openTableOnSingleClickChanged);
}

bool AppSettings::showAlternatingRows() const
{
    return readBool(QStringLiteral("showAlternatingRows"), true);
}

void AppSettings::setShowAlternatingRows(bool value)
{
    write(QStringLiteral("showAlternatingRows"), value, &AppSettings::showAlternatingRowsChanged);
}

bool AppSettings::showRowNumbers() const
{
    return readBool(QStringLiteral("showRowNumbers"), true);
}

void AppSettings::setShowRowNumbers(bool value)
{
    write(QStringLiteral("showRowNumbers"), value, &AppSettings::showRowNumbersChanged);
}

const QList<AppSettings::NamedWeight>& AppSettings::availableWeights()
{
    // Ordered from lightest to heaviest, which is why the first two look crossed: ultraLight is
    // the lightest name and takes QFont::Thin (100), and thin takes QFont::ExtraLight (200).
    static const QList<NamedWeight> weights = {
        {QStringLiteral("ultraLight"), QFont::Thin},
        {QStringLiteral("thin"), QFont::ExtraLight},
        {QStringLiteral("light"), QFont::Light},
        {QStringLiteral("regular"), QFont::Normal},
        {QStringLiteral("medium"), QFont::Medium},
        {QStringLiteral("semibold"), QFont::DemiBold},
        {QStringLiteral("bold"), QFont::Bold},
        {QStringLiteral("heavy"), QFont::ExtraBold},
        {QStringLiteral("black"), QFont::Black},
    };
    return weights;
}

// Fixed sRGB values of our own for the named colours, near the usual system
// colours; by the contrast rule below yellow takes black text, indigo white.
const QList<AppSettings::NamedColor>& AppSettings::availableColors()
{
    // Indigo has to stay first: getAccentColor takes the front entry as its fallback.
    static const QList<NamedColor> colors = {
        {QStringLiteral("indigo"), QColor(0x58, 0x56, 0xD6)},
        {QStringLiteral("blue"), QColor(0x00, 0x7A, 0xFF)},
        {QStringLiteral("purple"), QColor(0xAF, 0x52, 0xDE)},
        {QStringLiteral("pink"), QColor(0xFF, 0x2D, 0x55)},
        {QStringLiteral("red"), QColor(0xFF, 0x3B, 0x30)},
        {QStringLiteral("orange"), QColor(0xFF, 0x95, 0x00)},
        {QStringLiteral("yellow"), QColor(0xFF, 0xCC, 0x00)},
        {QStringLiteral("green"), QColor(0x34, 0xC7, 0x59)},
        {QStringLiteral("teal"), QColor(0x30, 0xB0, 0xC7)},
        {QStringLiteral("cyan"), QColor(0x32, 0xAD, 0xE6)},
    };
    return colors;
}

QStringList AppSettings::availableFonts()
{
    QStringList families = QFontDatabase::families();
    // Names that begin with a dot belong to hidden system fonts and are not meant to be chosen.
    families.removeIf([](const QString& family) { return family.startsWith(u'.'); });
    std::sort(families.begin(), families.end());
    // Added after sorting so they stay on top, the system font first. removeDuplicates keeps the
    // first occurrence, so an installed family called "SF Mono" does not show up a second time
    // further down.
    families.prepend(monospacedFamily);
    families.prepend(systemFamily);
    families.removeDuplicates();
    return families;
}

// The comparison is exact: "bold" gives QFont::Bold, while "Bold" or an unknown name gives
// QFont::Normal.
QFont::Weight AppSettings::getFontWeight(const QString& name)
{
    for (const NamedWeight& entry : availableWeights()) {
        if (entry.name == name)
            return entry.weight;
    }
    return QFont::Normal;
}

QFont::Weight AppSettings::getNSFontWeight(const QString& name)
{
    return getFontWeight(name);
}

QFont AppSettings::getDataRowNSFont() const
{
    return installedOrSystemFont(dataRowFontFamily(), dataRowFontSize(), dataRowFontWeight());
}

QFont AppSettings::getUINSFont() const
{
    return installedOrSystemFont(uiFontFamily(), uiFontSize(), uiFontWeight());
}

QFont AppSettings::getQueryEditorNSFont() const
{
    return installedOrSystemFont(queryEditorFontFamily(), queryEditorFontSize(), queryEditorFontWeight());
}

// Differs from getUINSFont for a family that is neither built in nor installed: the name goes to
// QFont unchecked and Qt's font matching picks the substitute, where the other returns the
// application font.
QFont AppSettings::getUIFont() const
{
    const QString family = uiFontFamily();
    const double size = uiFontSize();
    if (std::optional<QFont> font = builtInFont(family, size, getFontWeight(uiFontWeight())))
        return *font;
    return sizedFont(QFont(family), size);
}

// Works on a copy, so the shared table keeps its opaque colours. An unknown name gives an invalid
// QColor rather than a default, and hex text is not accepted here; alpha runs from 0 to 1.
QColor AppSettings::namedColor(QStringView name, qreal alpha)
{
    for (const NamedColor& entry : availableColors()) {
        if (entry.name == name) {
            QColor color = entry.color;
            color.setAlphaF(alpha);
            return color;
        }
    }
    return {};
}

// Names are tried before hex text, and a setting that is neither gives indigo.
QColor AppSettings::getAccentColor() const
{
    const QString name = accentColorName();
    for (const NamedColor& entry : availableColors()) {
        if (entry.name == name)
            return entry.color;
    }
    const QColor indigo = availableColors().front().color;
    return ColorHex::fromHex(name).value_or(indigo);
}

// Weighs the linear components into a relative luminance and picks the text colour with the higher
// contrast. Yellow comes to about 0.64 and takes black; indigo comes to about 0.14 and takes
// white.
QColor AppSettings::getAccentContrastColor() const
{
    const QColor accent = getAccentColor().toRgb();
    if (!accent.isValid())
        return Qt::white;
    const double luminance = 0.2126 * linearised(accent.redF()) + 0.7152 * linearised(accent.greenF())
        + 0.0722 * linearised(accent.blueF());
    // At about 0.179 black and white contrast equally: (L + 0.05) / 0.05 equals 1.05 / (L + 0.05)
    // there. Above it black is the more readable, at or below it white.
    return luminance > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace vorn
