#include "ui/widgets/ip_addr_helper.h"

#include "ui/app/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo {

IpAddrHelper::IpAddrHelper(QLineEdit *field, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ipAddrHelper"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const QString small = QStringLiteral("font-size: 11pt;");
    auto *label = new QLabel(QStringLiteral("Quick Insert: "), this);
    label->setStyleSheet(small);
    row->addWidget(label);
    for (const auto &[text, prefix] : {std::pair{QStringLiteral("192.168.*.*"), QStringLiteral("192.168.")},
                                       std::pair{QStringLiteral("169.254.*.*"), QStringLiteral("169.254.")}}) {
        auto *button = new QPushButton(text, this);
        button->setStyleSheet(small + QStringLiteral(" padding: 2px 8px;"));
        button->setFocusPolicy(Qt::NoFocus);
        const QString value = prefix;
        connect(button, &QPushButton::clicked, field, [field, value] {
            field->setText(value);
            field->setCursorPosition(int(value.size()));
            field->deselect();
        });
        row->addWidget(button);
    }
    row->addStretch(1);
}

QWidget *labelledField(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *caption = new QLabel(label, box);
    caption->setProperty("role", QStringLiteral("fieldLabel"));
    layout->addWidget(caption);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

QWidget *getGenericInputDecoration(const QString &label, QLineEdit *field, QWidget *parent)
{
    const ColorScheme c = colorScheme();
    QColor outline = c.primary;
    outline.setAlphaF(0.5f);
    field->setStyleSheet(QStringLiteral("QLineEdit { padding: 2px 8px; border: none; border-bottom: 1px solid %1; "
                                        "border-radius: 0px; border-top-left-radius: 4px; border-top-right-radius: 4px; }"
                                        "QLineEdit:focus { border: 1px solid %2; border-radius: 2px; }"
                                        "QLineEdit:disabled { border: none; border-radius: 4px; }")
                             .arg(c.onSurface.name(), outline.name(QColor::HexArgb)));
    return labelledField(label, field, parent);
}

} // namespace kelzo
