#pragma once

#include <QString>
#include <optional>

namespace vorn {

// One change of an existing index. Each kind is a family of its own.
class IndexAlteration {
public:
    enum class Kind { rename,
                      setAlgorithm,
                      setUnique,
                      setColumns,
                      setCondition };

    static IndexAlteration rename(QString newName);
    static IndexAlteration setAlgorithm(QString algorithm);
    static IndexAlteration setUnique(bool unique);
    // The column names as one text, separated by commas.
    static IndexAlteration setColumns(QString columns);
    // The partial-index predicate; absent removes it.
    static IndexAlteration setCondition(std::optional<QString> condition);

    Kind kind() const { return m_kind; }
    // The new name, algorithm or column list.
    QString text() const { return m_text.value_or(QString()); }
    bool unique() const { return m_flag; }
    const std::optional<QString>& condition() const { return m_text; }

    bool operator==(const IndexAlteration& other) const = default;

private:
    explicit IndexAlteration(Kind kind)
        : m_kind(kind) {}

    Kind m_kind;
    std::optional<QString> m_text;
    bool m_flag = false;
};

size_t qHash(const IndexAlteration& alteration, size_t seed = 0);

}  // namespace vorn
