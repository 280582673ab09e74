#pragma once

// A drop-down list of the KV-717 tabs: one entry per text, whose value is
// its index, and a hint while the splicer reports a value none of them has.
#include <QComboBox>
#include <optional>

namespace kelzo::kv717 {

class ChoiceBox : public QComboBox
{
    Q_OBJECT
public:
    ChoiceBox(const QString &name, const QStringList &entries, QWidget *parent = nullptr, const QString &hint = QString());

    // Shows the entry of `value` (none when it has none) without telling anyone.
    void showValue(std::optional<int> value);
    // The list "1" to `count`, for values from 0.
    static QStringList counting(int count);
};

} // namespace kelzo::kv717
