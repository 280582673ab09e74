/*
 * Keeps a list of entries that mirrors the combo box items index by index, and rebuilds both when
 * the ports give a different list. A user's choice is translated through that list into a port
 * number or kNone and sent on as sourceChosen. The box sends nothing to the device itself.
 */
#include "ui/devices/kv661/output_source_box.h"

#include "core/matrix/port_list.h"
#include "ui/base/theme.h"
#include "ui/devices/kv661/view_ports.h"

namespace kelzo::kv661 {

OutputSourceBox::OutputSourceBox(int output, QWidget *parent) : QComboBox(parent), m_output(output)
{
    setObjectName(QStringLiteral("outputSource_%1").arg(output));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
    setAccessibleName(QStringLiteral("Input of output %1").arg(output));
    // activated comes from the user's choice alone, not from setCurrentIndex(), so redrawing
    // cannot send a route.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_entries.size())
            Q_EMIT sourceChosen(m_output, m_entries.at(index).value);
    });
}

void OutputSourceBox::redraw(const QList<int> &listedInputs, const QList<MatrixPort> &inputs, const MatrixPort *output)
{
    // A missing output port and a feed of 0 or below all count as "None".
    const int feed = output && output->feed > 0 ? output->feed : kNone;
    QList<Entry> entries;
    entries.append({kNone, QStringLiteral("None"), feed == kNone});
    bool listed = feed == kNone;
    for (const int number : listedInputs) {
        const MatrixPort *input = portNumbered(inputs, number);
        entries.append({number, input ? input->name : QString::number(number), number == feed});
        listed = listed || number == feed;
    }
    // With inputs 1 to 8 listed and a feed of 12, an entry for 12 is added at the end, so the box
    // does not claim "None" for a routed output.
    if (!listed) {
        const MatrixPort *input = portNumbered(inputs, feed);
        entries.append({feed, input ? input->name : QStringLiteral("Unknown Input"), false});
    }
    if (entries == m_entries)
        return;
    // Refilled only when something changed, so a poll leaves an open list alone.
    m_entries = entries;
    // Clearing and refilling move the current index, and listeners should not see those steps.
    const QSignalBlocker quiet(this);
    clear();
    const ColorScheme scheme = colorScheme();
    QColor dim = scheme.onSurface;
    dim.setAlpha(180);
    int current = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        addItem(entry.label, entry.value);
        setItemData(i, entry.current ? scheme.onSurface : dim, Qt::ForegroundRole);
        if (entry.value == feed)
            current = i;
    }
    setCurrentIndex(current);
}

QList<int> OutputSourceBox::values() const
{
    QList<int> values;
    for (const Entry &entry : m_entries)
        values << entry.value;
    return values;
}

} // namespace kelzo::kv661
