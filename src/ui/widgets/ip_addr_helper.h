#pragma once

// Quick-insert buttons under an address field: "192.168.*.*" and "169.254.*.*".
#include <QWidget>

class QLineEdit;

namespace kelzo {

class IpAddrHelper : public QWidget
{
    Q_OBJECT
public:
    explicit IpAddrHelper(QLineEdit *field, QWidget *parent = nullptr);
};

// A field with its label always above it, in one box.
QWidget *labelledField(const QString &label, QWidget *field, QWidget *parent = nullptr);

// An input field with its label always above it, in the look of the
// user-details dialogs: an underline when enabled, a faint primary outline
// when focused, no line when disabled.
QWidget *getGenericInputDecoration(const QString &label, QLineEdit *field, QWidget *parent = nullptr);

} // namespace kelzo
