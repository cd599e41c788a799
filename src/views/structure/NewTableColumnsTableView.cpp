/*
 * Shows the column grid of a new-table tab by putting a NewTableColumnsModel, made on the tab's
 * binding, into a StructureTableView. The table's delete key and double clicks on its empty area
 * go straight to the model, which removes or appends rows. The setters hand their value on to the
 * model or the table. Column widths start from one fixed list, whose limits are applied again
 * whenever a header section is resized.
 */
#include "views/structure/NewTableColumnsTableView.h"

#include "views/structure/NewTableColumnsModel.h"
#include "views/structure/StructureTableView.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace vorn {

namespace {

struct ColumnWidth {
    int width;
    int minimum;
    int maximum;
};

// Indexed by column number, so the order must follow the Column enum of NewTableColumnsModel.
constexpr std::array<ColumnWidth, 6> columnWidths = {{
    {50, 40, 80},  // row number
    {200, 60, 2000},  // Name
    {150, 60, 2000},  // Type
    {80, 60, 2000},  // Nullable
    {100, 60, 2000},  // Primary Key
    {150, 60, 2000},  // Default
}};

}  // namespace

NewTableColumnsTableView::NewTableColumnsTableView(NewTableTabBinding& binding, QWidget* parent)
    : QWidget(parent)
    , m_model(new NewTableColumnsModel(binding, this))
    , m_table(new StructureTableView(StructureGridPolicy::newTableColumns(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    m_table->setGridModel(m_model);
    QHeaderView* header = m_table->horizontalHeader();
    // The header has one minimum for all its sections, so it takes the smallest, 40; the 60 of the
    // other columns is left to limitColumnWidth.
    header->setMinimumSectionSize(columnWidths[0].minimum);
    for (int column = 0; column < int(columnWidths.size()); ++column)
        m_table->setColumnWidth(column, columnWidths[column].width);
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { limitColumnWidth(column, width); });
    setFocusProxy(m_table);

    connect(m_table, &StructureTableView::deleteKeyPressed, m_model, &NewTableColumnsModel::removeRows);
    connect(m_table, &StructureTableView::emptyAreaDoubleClicked, m_model, &NewTableColumnsModel::appendRow);
}

// Setting the width resizes the section and so calls this again. That second call ends the loop
// because the width is now in range: Name dragged to 45 is set to 60, and 60 needs no further
// change.
void NewTableColumnsTableView::limitColumnWidth(int column, int width)
{
    if (column < 0 || column >= int(columnWidths.size()))
        return;
    const int limited = std::clamp(width, columnWidths[column].minimum, columnWidths[column].maximum);
    if (limited != width)
        m_table->setColumnWidth(column, limited);
}

void NewTableColumnsTableView::setAvailableTypes(const QStringList& types)
{
    m_model->setAvailableTypes(types);
}

void NewTableColumnsTableView::setRowHeight(int height)
{
    m_table->setRowHeight(height);
}

void NewTableColumnsTableView::setGridFont(const QFont& font)
{
    m_table->setGridFont(font);
}

void NewTableColumnsTableView::setAlternatingRows(bool on)
{
    m_table->setAlternatingRows(on);
}

void NewTableColumnsTableView::finishEditing()
{
    m_table->finishEditing();
}

}  // namespace vorn
