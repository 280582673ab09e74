#include "ui/layout/settings/feedback_settings_dialog.h"

#include "ui/app/theme.h"
#include "ui/layout/settings/settings_dialog_frame.h"
#include "ui/widgets/toggle_switch.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace kelzo::layout {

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
    setObjectName(QStringLiteral("feedbackSettingsDialog"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    addSettingsTitleRow(this, column, QStringLiteral("Feedback Settings"), true);
    auto *rule = new QFrame(this);
    setDivider(rule);
    column->addWidget(rule);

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

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 16, 0, 0);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    markCancelButton(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    setAccent(m_save);
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    fitSettingsDialog(this, 400, 320, 0.7);
    resize(maximumWidth(), sizeHint().height());
}

bool FeedbackSettingsDialog::showBubbles() const
{
    return m_switch->isChecked();
}

} // namespace kelzo::layout
