#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QToolButton;

namespace vorn {

class AppSettings;
class QueryLog;

// The band under the query log: the number of entries, from 600 pixels the
// failed ones, from 500 pixels the summed time, and the Clear button, whose
// caption shows from 400 pixels. It reads the log's running counts.
class QueryLogFooter : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 48;
    static constexpr int failedMinimumWidth = 600;
    static constexpr int totalMinimumWidth = 500;
    static constexpr int clearCaptionMinimumWidth = 400;

    QueryLogFooter(QueryLog& log, AppSettings& settings, QWidget* parent = nullptr);

    // "0 queries", "1 query", "25 queries".
    static QString countText(qsizetype count);

    QLabel* countLabel() const { return m_count; }
    QWidget* failedGroup() const { return m_failedGroup; }
    QLabel* failedLabel() const { return m_failed; }
    QWidget* totalGroup() const { return m_totalGroup; }
    QLabel* totalLabel() const { return m_total; }
    QToolButton* clearButton() const { return m_clear; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFrame* makeDivider(QWidget* parent);
    void refresh();
    void applyStyle();

    QueryLog& m_log;
    AppSettings& m_settings;
    QLabel* m_count;
    QWidget* m_failedGroup;
    QLabel* m_failedSymbol;
    QLabel* m_failed;
    QWidget* m_totalGroup;
    QLabel* m_total;
    QToolButton* m_clear;
};

}  // namespace vorn
