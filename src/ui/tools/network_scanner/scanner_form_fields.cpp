#include "ui/tools/network_scanner/scanner_form_fields.h"

#include "core/data/product_item.h"
#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QLineEdit>

namespace kelzo::scanner {

void ScannerFormFields::fieldTextStyle(QLineEdit *field)
{
    setTextRole(field, TextRole::body);
}

QWidget *ScannerFormFields::decoration(const QString &labelText, QLineEdit *field, const QString &hintText)
{
    fieldTextStyle(field);
    if (!hintText.isEmpty())
        field->setPlaceholderText(hintText);
    return labelledField(labelText, field);
}

QString ScannerFormFields::productLabel(const ProductItem &product)
{
    bool numbered = false;
    const qint64 number = product.kvId.toLongLong(&numbered);
    if (!numbered || number < 0)
        return product.modelName;
    return product.modelName + QStringLiteral(" (") + product.kvId + QStringLiteral(")");
}

} // namespace kelzo::scanner
