/*
 * Builds helpers for form fields: a row of buttons that put an address prefix into a line edit,
 * and wrappers that set a caption above an input. getGenericInputDecoration marks the field and
 * hands it to labelledField, which makes it a child of the box it returns.
 */
#include "ui/widgets/ip_addr_helper.h"

#include "ui/widgets/number_field.h"

#include "ui/base/theme.h"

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
    auto *label = new QLabel(QStringLiteral("Quick Insert: "), this);
    setTextRole(label, TextRole::small);
    row->addWidget(label);
    for (const auto &[text, prefix] : {std::pair{QStringLiteral("192.168.*.*"), QStringLiteral("192.168.")},
                                       std::pair{QStringLiteral("169.254.*.*"), QStringLiteral("169.254.")}}) {
        auto *button = new QPushButton(text, this);
        setButtonKind(button, ButtonKind::compact);
        // A click leaves the focus where it was, so a user typing in the field can go on with the
        // rest of the address.
        button->setFocusPolicy(Qt::NoFocus);
        // The click handler runs long after the loop's list is gone, so it captures this copy by
        // value.
        const QString value = prefix;
        // With the field as the context object Qt drops the connection when the field is deleted,
        // so the handler does not run on a dead pointer.
        connect(button, &QPushButton::clicked, field, [field, value] {
            field->setText(value);
            // Places the cursor behind the prefix, at position 8 for "192.168.", ready for the
            // next digits.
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
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setProperty("role", QStringLiteral("fieldLabel"));
    caption->setBuddy(field);
    layout->addWidget(caption);
    field->setParent(box);
    // A name that the caller has already set is kept.
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(label);
    // Room for what the field is meant to hold: its placeholder or its text.
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        // The longer of the two by character count serves as the sample; on a tie it is the
        // placeholder.
        const QString sample = edit->text().size() > edit->placeholderText().size() ? edit->text() : edit->placeholderText();
        const int wanted = edit->fontMetrics().horizontalAdvance(sample) + 32;
        // A sample 100 pixels wide asks for 132. The request is capped at 360, and a field whose
        // maximum width is below the uncapped request is left as it is.
        if (edit->minimumWidth() < wanted && edit->maximumWidth() >= wanted)
            edit->setMinimumWidth(qMin(wanted, 360));
    }
    layout->addWidget(field);
    // Says how to write what the field refused, while it does.
    if (qobject_cast<QLineEdit *>(field))
        layout->addWidget(refusalNote(field, box));
    return box;
}

QWidget *getGenericInputDecoration(const QString &label, QLineEdit *field, QWidget *parent)
{
    field->setProperty("underlined", true);
    return labelledField(label, field, parent);
}

} // namespace kelzo
