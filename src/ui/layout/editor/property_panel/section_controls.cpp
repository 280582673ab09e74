/*
 * Makes the titled cards and style buttons of the panel's sections and connects line fields to
 * their handlers. sectionCard() returns the frame and hands its layout back through `column`,
 * where the caller adds the content. onEachEdit() and onEnter() mark the field with a property, so
 * a field reused across builds is connected once.
 */
#include "ui/layout/editor/property_panel/section_controls.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

QFrame *sectionCard(const QString &title, QVBoxLayout *&column, const QString &name)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    setCard(frame);
    column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(6);
    if (!title.isEmpty()) {
        auto *heading = new QLabel(title);
        setTextRole(heading, TextRole::strong);
        column->addWidget(heading);
    }
    return frame;
}

// The first handler stays and later ones are discarded, so it must not capture anything that goes
// stale. Use a different marker for each purpose on one field. textEdited ignores setText().
void onEachEdit(QLineEdit *field, const char *marker, QObject *context, std::function<void(const QString &)> handler)
{
    if (field->property(marker).toBool())
        return;
    field->setProperty(marker, true);
    QObject::connect(field, &QLineEdit::textEdited, context, std::move(handler));
}

void onEnter(QLineEdit *field, const char *marker, QObject *context, std::function<void()> handler)
{
    if (field->property(marker).toBool())
        return;
    field->setProperty(marker, true);
    QObject::connect(field, &QLineEdit::returnPressed, context, std::move(handler));
}

QToolButton *styleToggle(const QString &icon, const QString &name, bool on)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("style_") + name);
    button->setCheckable(true);
    button->setChecked(on);
    button->setIcon(materialIcon(icon, Qt::white, 20));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setMinimumSize(36, 36);
    return button;
}

} // namespace kelzo::layout
