/*
 * Sets up a line edit that a validator limits to digits.
 */
#include "ui/devices/kv717/digits_field.h"

#include <QRegularExpressionValidator>

namespace kelzo::kv717 {

DigitsField::DigitsField(const QString &name, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setInputMethodHints(Qt::ImhDigitsOnly);
    // The pattern also accepts empty text, so Enter still emits returnPressed there.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

} // namespace kelzo::kv717
