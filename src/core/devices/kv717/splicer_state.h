#pragma once

// What a KV-717 splicer reported last, resource by resource: each section
// keeps the text pairs of its reply (keys nothing reads included, so a saved
// state comes back whole), and the pages read it through the typed getters.
#include "core/common/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::kv717 {

inline constexpr int kInputs = 4;
inline constexpr int kOutputs = 9;
inline constexpr int kPositions = 9;

using Section = QMap<QString, QString>;

class SplicerState
{
public:
    // The six resources the splicer is read from, in the order they are read.
    static const QStringList &resources();
    // A new splicer's state, which the demo keeps too.
    static SplicerState demo();
    // A saved state: an object holding at least one of the six sections,
    // each an object of text values. Anything else gives nothing.
    static std::optional<SplicerState> fromJson(const Json &saved);
    Json toJson() const;

    const Section &section(const QString &resource) const;
    void setSection(const QString &resource, Section pairs);
    QString text(const QString &resource, const QString &key) const;
    void setText(const QString &resource, const QString &key, const QString &value);
    // A decimal value; nothing when missing or not a number.
    std::optional<int> number(const QString &resource, const QString &key) const;

    // The wall: columns and rows 1 to 10, cascade group 1 to 16; nothing
    // when the stored value is out of range.
    std::optional<int> columns() const;
    std::optional<int> rows() const;
    std::optional<int> cascade() const;
    // Sets all four keys of a kind at once, as the splicer reports them.
    void setWall(int columns, int rows, int cascade);
    // The input on the wall, from 0 ("Type-C") to 3 ("HDMI").
    std::optional<int> input() const;
    void setInput(int input);
    // The output shown at wall position 1 to 9, from 0.
    std::optional<int> outputAt(int position) const;
    void swapPositions(int first, int second);

    // The mirror mode 0 to 3 and the edge values as the splicer reports them.
    std::optional<int> mirror() const;
    QString edge(QChar axis) const;
    // "1" rotated, "0" not; other texts as they came.
    QString rotation(int output) const;
    std::optional<int> format(int output) const;
    std::optional<int> edid(int input) const;
    QString audio(int output) const;
    QString delay(int output) const;
    std::optional<int> channel() const;

    bool operator==(const SplicerState &) const = default;

private:
    QList<QPair<QString, Section>> m_sections;
};

} // namespace kelzo::kv717
