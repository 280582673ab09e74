/*
 * Reads one boolean from a layout's metadata and offers it as a switch. The layout is needed only
 * during construction, where the stored value sets the switch; from then on the switch alone holds
 * the state. Nothing is written back here: the caller asks `showBubbles` for the result.
 */
#include "ui/layout/settings/feedback_settings_dialog.h"

#include "ui/base/theme.h"
#include "ui/layout/settings/settings_dialog_frame.h"
#include "ui/widgets/toggle_switch.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kelzo::layout {

// The type is tested before the value is taken, so a stored 1 or "true" reads as off instead of
// being converted. Missing metadata, or metadata that is no object, reads as off too.
bool feedbackBubblesShown(const LayoutModel &layout)
{
    if (!layout.metadata || !layout.metadata->is_object())
        return false;
    const auto it = layout.metadata->find("showFeedbackBubbles");
    return it != layout.metadata->end() && it->is_boolean() && it->get<bool>();
}

FeedbackSettingsDialog::FeedbackSettingsDialog(const LayoutModel &layout, QWidget *parent)
    : QDialog(parent)
{
    QVBoxLayout *column =
        addSettingsColumn(this, QStringLiteral("feedbackSettingsDialog"), QMargins(24, 24, 24, 24), 8);
    addSettingsTitleRow(this, column, QStringLiteral("Feedback Settings"), true);
    addSettingsDivider(this, column);

    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 8, 0, 0);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Action overlays"), body);
    setTextRole(title, TextRole::body);
    auto *subtitle = new QLabel(QStringLiteral("Optional highlight after actions. Off by default."), body);
    subtitle->setWordWrap(true);
    setTextRole(subtitle, TextRole::secondary);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    m_switch = new ToggleSwitch(QString(), body);
    m_switch->setObjectName(QStringLiteral("bubblesSwitch"));
    m_switch->setAccessibleName(QStringLiteral("Action overlays"));
    m_switch->setChecked(feedbackBubblesShown(layout));
    row->addWidget(m_switch);
    bodyColumn->addLayout(row);
    bodyColumn->addStretch(1);
    column->addWidget(body, 1);

    const CancelAcceptRow buttons = addCancelAcceptRow(this, column, QStringLiteral("Save"), QStringLiteral("saveButton"));
    buttons.row->setContentsMargins(0, 16, 0, 0);
    m_cancel = buttons.cancel;
    m_save = buttons.accept;
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    fitSettingsDialog(this, 400, 320, 0.7);
    // Takes the full width allowed but only the height the contents ask for.
    resize(maximumWidth(), sizeHint().height());
}

// Gives the switch as it stands, even after Cancel, so the caller has to look at the dialog's
// result first.
bool FeedbackSettingsDialog::showBubbles() const
{
    return m_switch->isChecked();
}

} // namespace kelzo::layout
