/*
 * Fills a combo box whose entries carry their index as data, and selects by that data.
 */
#include "ui/devices/kv717/choice_box.h"

namespace kelzo::kv717 {

ChoiceBox::ChoiceBox(const QString &name, const QStringList &entries, QWidget *parent, const QString &hint) : QComboBox(parent)
{
    setObjectName(name);
    for (int value = 0; value < entries.size(); ++value)
        addItem(entries[value], value);
    if (!hint.isEmpty()) {
        setPlaceholderText(hint);
        setAccessibleName(hint);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChoiceBox::showValue(std::optional<int> value)
{
    const QSignalBlocker quiet(this);
    // findData gives -1 when nothing matches: with three entries, value 3 clears the selection, as
    // an empty value does, and the hint shows.
    setCurrentIndex(value ? findData(*value) : -1);
}

QStringList ChoiceBox::counting(int count)
{
    QStringList texts;
    for (int n = 1; n <= count; ++n)
        texts << QString::number(n);
    return texts;
}

} // namespace kelzo::kv717
