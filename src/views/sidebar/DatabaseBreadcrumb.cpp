/*
 * Draws the sidebar's top row and builds its switch menu, reading names and lists from the session
 * each time instead of keeping copies. Settings and palette changes lead to applyLook, which
 * restyles the labels and ends in refresh; refresh decides which parts are hidden. The same two
 * static tests choose the visible parts and the menu sections, so row and menu agree. Picking a
 * menu entry only emits a request signal, and the displayed names stay as they are until refresh
 * runs again.
 */
#include "views/sidebar/DatabaseBreadcrumb.h"

#include "views/components/ElidedLabel.h"
#include "views/components/SymbolPainter.h"
#include "models/AppSettings.h"
#include "services/DatabaseSession.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace vorn {

namespace {
constexpr int symbolSize = 13;
constexpr int chevronSize = 12;
constexpr int maximumKeptSchemaWidth = 96;

QLabel* symbolLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(symbolSize, symbolSize);
    return label;
}

QColor secondaryColor(const QPalette& palette)
{
    return palette.color(QPalette::PlaceholderText);
}

QColor tertiaryColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::PlaceholderText);
    color.setAlphaF(color.alphaF() * 0.6f);
    return color;
}
}  // namespace

DatabaseBreadcrumb::DatabaseBreadcrumb(std::shared_ptr<DatabaseSession> session, AppSettings& settings,
                                       QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_settings(settings)
    , m_databaseIcon(symbolLabel(this))
    , m_databaseName(new ElidedLabel(this))
    , m_separator(new QLabel(QStringLiteral("/"), this))
    , m_schemaIcon(symbolLabel(this))
    , m_schemaName(new ElidedLabel(this))
    , m_chevron(new QLabel(this))
{
    m_chevron->setFixedSize(chevronSize, chevronSize);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(4);
    for (QWidget* item : {static_cast<QWidget*>(m_databaseIcon), static_cast<QWidget*>(m_databaseName),
                          static_cast<QWidget*>(m_separator), static_cast<QWidget*>(m_schemaIcon),
                          static_cast<QWidget*>(m_schemaName)})
        row->addWidget(item, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // Session signals are not connected here, so the owner has to call refresh when the session's
    // lists or names change.
    connect(&m_settings, &AppSettings::settingsChanged, this, &DatabaseBreadcrumb::applyLook);
    applyLook();
}

bool DatabaseBreadcrumb::showsDatabasePart(const DatabaseSession& session)
{
    // An empty list or a single database gives nothing to switch to, so both count as not shown.
    return session.databases().size() > 1;
}

bool DatabaseBreadcrumb::showsSchemaPart(const DatabaseSession& session)
{
    // The driver pointer can be null, hence the test before its methods are used; without a driver
    // the schema part is off.
    const std::shared_ptr<DatabaseDriver> driver = session.databaseDriver();
    // A MySQL "schema" is another database: the database section reaches it.
    return driver && driver->supportsSchemaView() && driver->dialect() != SqlDialect::mysql
        && session.schemas().size() > 1;
}

bool DatabaseBreadcrumb::isShown(const DatabaseSession& session)
{
    return showsDatabasePart(session) || showsSchemaPart(session);
}

QString DatabaseBreadcrumb::databaseText() const
{
    // isHidden reports the label's own flag as set by refresh, so the answer holds even while the
    // window itself is not on screen.
    return m_databaseName->isHidden() ? QString() : m_databaseName->text();
}

QString DatabaseBreadcrumb::schemaText() const
{
    return m_schemaName->isHidden() ? QString() : m_schemaName->text();
}

bool DatabaseBreadcrumb::showsSeparator() const
{
    return !m_separator->isHidden();
}

bool DatabaseBreadcrumb::showsDatabaseIcon() const
{
    return !m_databaseIcon->isHidden();
}

bool DatabaseBreadcrumb::showsSchemaIcon() const
{
    return !m_schemaIcon->isHidden();
}

void DatabaseBreadcrumb::refresh()
{
    const bool database = showsDatabasePart(*m_session);
    const bool schema = showsSchemaPart(*m_session);
    // Both texts are set even for hidden parts, which is why databaseText and schemaText test the
    // hidden flag first.
    m_databaseName->setText(m_session->connection().database);
    m_schemaName->setText(m_session->currentSchema());
    m_databaseIcon->setHidden(!database);
    m_databaseName->setHidden(!database);
    m_separator->setHidden(!(database && schema));
    // At most one icon shows, in front of the first visible name. With both parts the row reads
    // database icon, database, slash, schema; with schemas alone it reads schema icon, schema.
    m_schemaIcon->setHidden(!(schema && !database));
    m_schemaName->setHidden(!schema);
    // A long database name gives way before the schema name does (two
    // pixels of room for the rounding of the text width).
    const int schemaWidth = m_schemaName->fontMetrics().horizontalAdvance(m_schemaName->text());
    // A schema name 60 pixels wide keeps a minimum of 62, while one 200 pixels wide keeps 96 and
    // may be shortened below its full width.
    m_schemaName->setMinimumWidth(std::min(schemaWidth + 2, maximumKeptSchemaWidth));
}

void DatabaseBreadcrumb::applyLook()
{
    const double size = m_settings.uiFontSize() - 2;
    QFont nameFont = QApplication::font();
    // A settings size of 13 gives 11 pixels. The floor of 1 matters because Qt rejects pixel sizes
    // of zero or less.
    nameFont.setPixelSize(qMax(1, qRound(size)));
    // Copied before the weight is set, so the slash keeps the application font's weight while the
    // names take the configured one.
    QFont separatorFont = nameFont;
    nameFont.setWeight(AppSettings::getFontWeight(m_settings.uiFontWeight()));
    m_databaseName->setFont(nameFont);
    m_schemaName->setFont(nameFont);
    m_separator->setFont(separatorFont);

    const QPalette& colours = palette();
    QPalette tertiary = m_separator->palette();
    tertiary.setColor(QPalette::WindowText, tertiaryColor(colours));
    // The palette goes to the label and not to this widget, so it does not set off another
    // PaletteChange in changeEvent.
    m_separator->setPalette(tertiary);
    // The pixmaps have colour and pixel ratio baked in, so a palette change needs new ones and not
    // just a repaint.
    const qreal ratio = devicePixelRatioF();
    m_databaseIcon->setPixmap(SymbolPainter::pixmap(Symbol::database, secondaryColor(colours), symbolSize, ratio));
    m_schemaIcon->setPixmap(SymbolPainter::pixmap(Symbol::schemaGrid, secondaryColor(colours), symbolSize, ratio));
    m_chevron->setPixmap(SymbolPainter::pixmap(Symbol::chevronUpDown, secondaryColor(colours), chevronSize, ratio));
    // Must come last: refresh measures the schema name with the font set above to find its minimum
    // width.
    refresh();
}

void DatabaseBreadcrumb::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyLook();
}

void DatabaseBreadcrumb::paintEvent(QPaintEvent*)
{
    QColor background = palette().color(QPalette::Mid);
    background.setAlphaF(0.2f);
    QPainter(this).fillRect(rect(), background);
}

void DatabaseBreadcrumb::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        openMenu();
    QWidget::mousePressEvent(event);
}

void DatabaseBreadcrumb::openMenu()
{
    // An earlier menu is closed before its pointer is replaced, so two menus of this row are not
    // open together.
    if (m_menu)
        m_menu->close();
    m_menu = buildMenu();
    // popup returns at once, unlike exec, so the choice arrives later through the signals
    // connected in addSection.
    m_menu->popup(mapToGlobal(rect().bottomLeft()));
}

QMenu* DatabaseBreadcrumb::buildMenu()
{
    auto* menu = new QMenu(this);
    // The menu deletes itself after closing, and the QPointer m_menu then becomes null, so menu()
    // does not return a dangling pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (showsDatabasePart(*m_session)) {
        addSection(*menu, QStringLiteral("Database"), m_session->databases(), m_session->connection().database,
                   &DatabaseBreadcrumb::databaseSwitchRequested);
    }
    if (showsSchemaPart(*m_session)) {
        addSection(*menu, QStringLiteral("Schema"), m_session->schemas(), m_session->currentSchema(),
                   &DatabaseBreadcrumb::schemaSwitchRequested);
    }
    return menu;
}

void DatabaseBreadcrumb::addSection(QMenu& menu, const QString& title, const QStringList& names,
                                    const QString& current, void (DatabaseBreadcrumb::*request)(const QString&))
{
    menu.addSection(title);
    const QPixmap checkmark = SymbolPainter::pixmap(Symbol::checkmark, palette().color(QPalette::WindowText), symbolSize,
                                                    devicePixelRatioF());
    for (const QString& name : names) {
        // Qt reads a single ampersand in an action's text as a shortcut mark, so "R&D" is passed
        // as "R&&D" to appear as "R&D". The replacement works on a copy because replace changes
        // the string in place.
        QAction* entry = menu.addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        if (name == current)
            entry->setIcon(QIcon(checkmark));
        // The lambda captures the unescaped name, so the signal carries the real one. The member
        // pointer selects which signal to emit, letting both sections share this code; choosing
        // the current entry emits too.
        connect(entry, &QAction::triggered, this, [this, request, name] { Q_EMIT(this->*request)(name); });
    }
}

}  // namespace vorn
