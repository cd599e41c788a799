#pragma once

#include <QWidget>
#include <memory>

namespace vorn {

class AppSettings;
class DatabaseSession;
class EditBuffer;
class IndexesView;
class SchemaView;
class TablePropertiesPanel;

// A table tab's structure mode: the sections "Table" (the properties
// panel), "Columns" and "Indexes", the last two sharing the height below the
// first by their row counts.
class TableStructureView : public QWidget {
    Q_OBJECT

public:
    struct SectionHeights {
        double columns = 0;
        double indexes = 0;
    };

    TableStructureView(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, const QString& tableName,
                       AppSettings& settings, QWidget* parent = nullptr);

    TablePropertiesPanel* propertiesPanel() const { return m_properties; }
    SchemaView* schemaView() const { return m_schemaView; }
    IndexesView* indexesView() const { return m_indexesView; }
    // The tab's refresh: the panes load again.
    void reloadPanes();
    // Set from the loaded column and index counts.
    void setCounts(int columnCount, int indexCount);

    // The split of height H between the two sections for row height r.
    static SectionHeights sectionHeights(double height, double rowHeight, int columnCount, int indexCount);

Q_SIGNALS:
    // After each successful load of the Columns pane.
    void columnCountChanged(int count);
    // After each successful load of the Indexes pane.
    void indexCountChanged(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeSection(const QString& title, QWidget* body);
    void layoutSections();

    AppSettings& m_settings;
    TablePropertiesPanel* m_properties;
    SchemaView* m_schemaView;
    IndexesView* m_indexesView;
    QWidget* m_sectionsArea;
    QWidget* m_columnsSection;
    QWidget* m_indexesSection;
    int m_columnCount = 0;
    int m_indexCount = 0;
};

}  // namespace vorn
