/*
 * Turns a cell into display text according to the renderer's kind, with fixed placeholders for
 * NULL and empty content.
 */
#include "ValueRenderer.h"

namespace vorn {

namespace {
const QString nullText = QStringLiteral("<NULL>");
const QString emptyText = QStringLiteral("<EMPTY>");
}  // namespace

// Kind alone cannot carry a formatter, so the function is stored beside it for format to call.
ValueRenderer ValueRenderer::custom(std::function<QString(QStringView)> format)
{
    ValueRenderer renderer(Kind::custom);
    renderer.m_custom = std::move(format);
    return renderer;
}

QString ValueRenderer::formatBytes(qsizetype byteCount)
{
    if (byteCount == 0)
        return emptyText;
    return QStringLiteral("<binary: %1 bytes>").arg(byteCount);
}

QString ValueRenderer::format(std::optional<QStringView> value) const
{
    // Absent values are settled before the switch, so the cases below can dereference value and a
    // custom function never receives SQL NULL.
    if (!value || m_kind == Kind::null)
        return nullText;
    switch (m_kind) {
    case Kind::custom:
        return m_custom(*value);
    case Kind::boolean: {
        const QString lowered = value->toString().toLower();
        if (lowered == QLatin1String("t") || lowered == QLatin1String("1") || lowered == QLatin1String("true"))
            return QStringLiteral("true");
        if (lowered == QLatin1String("f") || lowered == QLatin1String("0") || lowered == QLatin1String("false"))
            return QStringLiteral("false");
        // Text outside the known spellings is shown lowercased: T gives true, but Maybe gives
        // maybe.
        return lowered;
    }
    case Kind::binary:
        if (value->isEmpty())
            return emptyText;
        // A leading \x marks hex-encoded bytes, which are replaced by a placeholder without a
        // size; other text in a binary column is shown unchanged.
        if (value->startsWith(QLatin1String("\\x")))
            return QStringLiteral("<binary>");
        return value->toString();
    default:
        return value->isEmpty() ? emptyText : value->toString();
    }
}

}  // namespace vorn
