#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace vorn {

// How the cells of one column become display text. Cells are text (or absent
// for SQL NULL) by the time they reach the grid.
class ValueRenderer {
public:
    enum class Kind { text,
                      number,
                      boolean,
                      date,
                      datetime,
                      time,
                      json,
                      binary,
                      array,
                      uuid,
                      null,
                      custom };

    ValueRenderer(Kind kind = Kind::text)
        : m_kind(kind) {}
    static ValueRenderer custom(std::function<QString(QStringView)> format);

    Kind kind() const { return m_kind; }
    QString format(std::optional<QStringView> value) const;
    // A byte buffer cell: "<EMPTY>" or "<binary: N bytes>".
    static QString formatBytes(qsizetype byteCount);

    bool operator==(const ValueRenderer& other) const { return m_kind == other.m_kind && m_kind != Kind::custom; }

private:
    Kind m_kind;
    std::function<QString(QStringView)> m_custom;
};

}  // namespace vorn
