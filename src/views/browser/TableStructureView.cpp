/*
 * Stacks the properties panel over the Columns and Indexes sections and divides the remaining
 * height between those two. The sections have no layout: layoutSections places them by hand from
 * the split that sectionHeights computes. It runs when the area is resized, when the row height
 * setting changes and when setCounts brings new counts. The panes' own count signals are merely
 * passed on, so the owner has to hand the counts back through setCounts for them to affect the
 * split.
 */
#include "views/browser/TableStructureView.h"

#include "views/components/DividerLine.h"
#include "views/browser/TablePropertiesPanel.h"
#include "views/structure/IndexesView.h"
#include "views/structure/SchemaView.h"
#include "models/AppSettings.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {
// Header and padding of a section around its rows.
constexpr double sectionChrome = 37 + 12;

// The header fills its own background with the Base color and keeps its title at the left by the
// stretch after it.
QWidget* sectionHeader(const QString& title, QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Base);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    auto* label = new QLabel(title, header);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    row->addWidget(label);
    row->addStretch();
    return header;
}
}  // namespace

TableStructureView::TableStructureView(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer,
                                       const QString& tableName, AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_properties(new TablePropertiesPanel(session, editBuffer, tableName, this))
    , m_schemaView(new SchemaView(session, editBuffer, tableName, settings, this))
    , m_indexesView(new IndexesView(session, editBuffer, tableName, settings, this))
    , m_sectionsArea(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sectionHeader(QStringLiteral("Table"), this));
    layout->addWidget(makeDividerLine(this));
    layout->addWidget(m_properties);
    layout->addWidget(makeDividerLine(this));
    // The stretch gives the sections all height that the header, dividers and properties panel
    // leave.
    layout->addWidget(m_sectionsArea, 1);

    // The column and index editors take these places when they exist.
    m_columnsSection = makeSection(QStringLiteral("Columns"), m_schemaView);
    connect(m_schemaView, &SchemaView::columnCountChanged, this, &TableStructureView::columnCountChanged);
    m_indexesSection = makeSection(QStringLiteral("Indexes"), m_indexesView);
    connect(m_indexesView, &IndexesView::indexCountChanged, this, &TableStructureView::indexCountChanged);

    // The filter and the connection below come after both sections are made, because
    // layoutSections uses the two section pointers without a check.
    m_sectionsArea->installEventFilter(this);
    connect(&m_settings, &AppSettings::dataRowLineHeightChanged, this, &TableStructureView::layoutSections);
}

void TableStructureView::reloadPanes()
{
    m_schemaView->reload();
    m_indexesView->reload();
}

QWidget* TableStructureView::makeSection(const QString& title, QWidget* body)
{
    auto* section = new QWidget(m_sectionsArea);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sectionHeader(title, section));
    layout->addWidget(makeDividerLine(section));
    // The body was created as a child of the view and moves into its section here, so it is shown,
    // moved and deleted together with it.
    body->setParent(section);
    layout->addWidget(body, 1);
    return section;
}

void TableStructureView::setCounts(int columnCount, int indexCount)
{
    m_columnCount = columnCount;
    m_indexCount = indexCount;
    layoutSections();
}

// With rows of 20 a section's minimum is 2 * 20 + 49 = 89. At a height of 500, no indexes gives
// 411 and 89. Eight columns and two indexes want 209 and 89, so the columns get 500 * 209 / 298,
// about 350.7, and the indexes about 149.3.
TableStructureView::SectionHeights TableStructureView::sectionHeights(double height, double rowHeight,
                                                                      int columnCount, int indexCount)
{
    const double minimum = 2 * rowHeight + sectionChrome;
    // Without room for two minimum sections, here up to a height of 178, the counts are ignored
    // and each section gets half. A height of zero ends here too.
    if (height - 2 * minimum <= 0)
        return {height * 0.5, height * 0.5};
    if (indexCount == 0)
        return {height - minimum, minimum};
    // Fewer than two rows count as two, so a section with one row asks for the same height as one
    // with two.
    const double columnsWant = rowHeight * std::max(columnCount, 2) + sectionChrome;
    const double indexesWant = rowHeight * std::max(indexCount, 2) + sectionChrome;
    const double share = height * (columnsWant / (columnsWant + indexesWant));
    // At a height of 300 with rows of 20, one column and ten indexes give a share of about 79,
    // which is raised to 89. The indexes then get 211.
    const double columns = std::max(share, minimum);
    return {columns, height - columns};
}

void TableStructureView::layoutSections()
{
    const int height = m_sectionsArea->height();
    const SectionHeights heights = sectionHeights(height, m_settings.dataRowLineHeight(), m_columnCount, m_indexCount);
    // Only the upper height is rounded, and the lower section takes the rest in whole pixels, so
    // no gap or overlap arises: 350.7 of 500 becomes 351 and 149.
    const int columnsHeight = int(std::lround(heights.columns));
    m_columnsSection->setGeometry(0, 0, m_sectionsArea->width(), columnsHeight);
    m_indexesSection->setGeometry(0, columnsHeight, m_sectionsArea->width(), height - columnsHeight);
}

bool TableStructureView::eventFilter(QObject* watched, QEvent* event)
{
    // The resize event arrives after the area has its new size, so layoutSections reads the
    // current height.
    if (watched == m_sectionsArea && event->type() == QEvent::Resize)
        layoutSections();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vorn
