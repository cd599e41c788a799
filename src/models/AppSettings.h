#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace vorn {

// The user settings. Each one is read from the preferences store at every
// access (nothing is cached) and written back at once; a missing or
// unreadable stored value reads as the setting's default. One instance for
// the process, on the GUI thread.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(double dataRowFontSize READ dataRowFontSize WRITE setDataRowFontSize NOTIFY dataRowFontSizeChanged)
    Q_PROPERTY(QString dataRowFontFamily READ dataRowFontFamily WRITE setDataRowFontFamily NOTIFY dataRowFontFamilyChanged)
    Q_PROPERTY(QString dataRowFontWeight READ dataRowFontWeight WRITE setDataRowFontWeight NOTIFY dataRowFontWeightChanged)
    Q_PROPERTY(double dataRowLineHeight READ dataRowLineHeight WRITE setDataRowLineHeight NOTIFY dataRowLineHeightChanged)
    Q_PROPERTY(double uiFontSize READ uiFontSize WRITE setUiFontSize NOTIFY uiFontSizeChanged)
    Q_PROPERTY(QString uiFontFamily READ uiFontFamily WRITE setUiFontFamily NOTIFY uiFontFamilyChanged)
    Q_PROPERTY(QString uiFontWeight READ uiFontWeight WRITE setUiFontWeight NOTIFY uiFontWeightChanged)
    Q_PROPERTY(double queryEditorFontSize READ queryEditorFontSize WRITE setQueryEditorFontSize NOTIFY queryEditorFontSizeChanged)
    Q_PROPERTY(QString queryEditorFontFamily READ queryEditorFontFamily WRITE setQueryEditorFontFamily NOTIFY queryEditorFontFamilyChanged)
    Q_PROPERTY(QString queryEditorFontWeight READ queryEditorFontWeight WRITE setQueryEditorFontWeight NOTIFY queryEditorFontWeightChanged)
    Q_PROPERTY(double sidebarRowVerticalPadding READ sidebarRowVerticalPadding WRITE setSidebarRowVerticalPadding NOTIFY sidebarRowVerticalPaddingChanged)
    Q_PROPERTY(bool useEstimatedRowCount READ useEstimatedRowCount WRITE setUseEstimatedRowCount NOTIFY useEstimatedRowCountChanged)
    Q_PROPERTY(bool enableKeepalive READ enableKeepalive WRITE setEnableKeepalive NOTIFY enableKeepaliveChanged)
    Q_PROPERTY(QString accentColorName READ accentColorName WRITE setAccentColorName NOTIFY accentColorNameChanged)
    Q_PROPERTY(QString appearanceMode READ appearanceMode WRITE setAppearanceMode NOTIFY appearanceModeChanged)
    Q_PROPERTY(bool openTableOnSingleClick READ openTableOnSingleClick WRITE setOpenTableOnSingleClick NOTIFY openTableOnSingleClickChanged)
    Q_PROPERTY(bool showAlternatingRows READ showAlternatingRows WRITE setShowAlternatingRows NOTIFY showAlternatingRowsChanged)
    Q_PROPERTY(bool showRowNumbers READ showRowNumbers WRITE setShowRowNumbers NOTIFY showRowNumbersChanged)

public:
    struct NamedWeight {
        QString name;
        QFont::Weight weight;
    };
    struct NamedColor {
        QString name;
        QColor color;
    };

    static AppSettings& shared();

    double dataRowFontSize() const;
    void setDataRowFontSize(double value);
    QString dataRowFontFamily() const;
    void setDataRowFontFamily(const QString& value);
    QString dataRowFontWeight() const;
    void setDataRowFontWeight(const QString& value);
    double dataRowLineHeight() const;
    void setDataRowLineHeight(double value);
    double uiFontSize() const;
    void setUiFontSize(double value);
    QString uiFontFamily() const;
    void setUiFontFamily(const QString& value);
    QString uiFontWeight() const;
    void setUiFontWeight(const QString& value);
    double queryEditorFontSize() const;
    void setQueryEditorFontSize(double value);
    QString queryEditorFontFamily() const;
    void setQueryEditorFontFamily(const QString& value);
    QString queryEditorFontWeight() const;
    void setQueryEditorFontWeight(const QString& value);
    double sidebarRowVerticalPadding() const;
    void setSidebarRowVerticalPadding(double value);
    bool useEstimatedRowCount() const;
    void setUseEstimatedRowCount(bool value);
    bool enableKeepalive() const;
    void setEnableKeepalive(bool value);
    QString accentColorName() const;
    void setAccentColorName(const QString& value);
    QString appearanceMode() const;
    void setAppearanceMode(const QString& value);
    bool openTableOnSingleClick() const;
    void setOpenTableOnSingleClick(bool value);
    bool showAlternatingRows() const;
    void setShowAlternatingRows(bool value);
    bool showRowNumbers() const;
    void setShowRowNumbers(bool value);

    // The weights, accent colours and font families the settings window offers.
    static const QList<NamedWeight>& availableWeights();
    static const QList<NamedColor>& availableColors();
    // The colour of availableColors() with that name at that opacity;
    // invalid for any other name.
    static QColor namedColor(QStringView name, qreal alpha = 1.0);
    // "System" and "SF Mono" first, then the installed families in plain
    // string order, without hidden (".") families and without repeats.
    static QStringList availableFonts();

    // The weight of that name in availableWeights(); normal for any other name.
    static QFont::Weight getFontWeight(const QString& name);
    static QFont::Weight getNSFontWeight(const QString& name);

    // The fonts of the data grids, the user interface and the SQL editor.
    // "SF Mono" is the system's fixed-pitch font and "System" the
    // application font, both in the size and weight set; another family is
    // that family in the size set, or the application font in the size and
    // weight set when the family is not installed.
    QFont getDataRowNSFont() const;
    QFont getUINSFont() const;
    QFont getQueryEditorNSFont() const;
    // Like getUINSFont(), but a family that is not installed is left to the
    // font system's own fallback.
    QFont getUIFont() const;

    // The accent colour: a colour of availableColors() by name, else the
    // colour a hex text names, else indigo.
    QColor getAccentColor() const;
    // Black or white, whichever reads better on the accent colour.
    QColor getAccentContrastColor() const;

Q_SIGNALS:
    void dataRowFontSizeChanged();
    void dataRowFontFamilyChanged();
    void dataRowFontWeightChanged();
    void dataRowLineHeightChanged();
    void uiFontSizeChanged();
    void uiFontFamilyChanged();
    void uiFontWeightChanged();
    void queryEditorFontSizeChanged();
    void queryEditorFontFamilyChanged();
    void queryEditorFontWeightChanged();
    void sidebarRowVerticalPaddingChanged();
    void useEstimatedRowCountChanged();
    void enableKeepaliveChanged();
    void accentColorNameChanged();
    void appearanceModeChanged();
    void openTableOnSingleClickChanged();
    void showAlternatingRowsChanged();
    void showRowNumbersChanged();

    // After any setting was written.
    void settingsChanged();

private:
    AppSettings() = default;

    double readDouble(const QString& key, double fallback) const;
    QString readString(const QString& key, const QString& fallback) const;
    bool readBool(const QString& key, bool fallback) const;
    void write(const QString& key, const QVariant& value, void (AppSettings::*changed)());
};

}  // namespace vorn
