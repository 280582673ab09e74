#pragma once

// A centred number field of the KV-717 tabs: only the digits 0 to 9 go in.
#include <QLineEdit>

namespace kelzo::kv717 {

class DigitsField : public QLineEdit
{
    Q_OBJECT
public:
    DigitsField(const QString &name, QWidget *parent = nullptr);
};

} // namespace kelzo::kv717
