#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace vorn {

class AppSettings;
class CommandPaletteView;

// Dims the whole window and holds the quick-open panel at its centre. A
// click on the dimmed area calls onDismiss. It covers its parent and
// follows its size.
class CommandPaletteOverlay : public QWidget {
    Q_OBJECT

public:
    CommandPaletteOverlay(QStringList tables, std::function<void(const QString&)> onSelectTable,
                          std::function<void()> onDismiss, AppSettings& settings, QWidget* parent);

    CommandPaletteView& panel() const { return *m_panel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage makeShadow() const;

    std::function<void()> m_onDismiss;
    CommandPaletteView* m_panel;
    QImage m_shadow;
};

}  // namespace vorn
