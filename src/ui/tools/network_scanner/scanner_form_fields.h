#pragma once

// The shared look of the scanner's form fields, also used by the
// provisioning wizard's forms: a dense field with its label above it.
#include <QString>

class QLineEdit;
class QWidget;

namespace kelzo {
class ProductItem;
}

namespace kelzo::scanner {

class ScannerFormFields
{
public:
    // The field's body text, at the theme's body size.
    static void fieldTextStyle(QLineEdit *field);
    // The field with its label above it and the optional hint inside.
    static QWidget *decoration(const QString &labelText, QLineEdit *field, const QString &hintText = QString());
    // "KV-735 (735)"; a product without a catalog number of its own (an
    // Apple TV, a layout device) by its name alone.
    static QString productLabel(const ProductItem &product);
};

} // namespace kelzo::scanner
