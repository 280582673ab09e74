/*
 * Stacks the step header over up to three notices. The constructor builds all of them once, and
 * set() then takes a whole Inputs snapshot and shows, hides or refills them, so the page passes
 * the full state each time rather than single changes. The controller is read for the saved job's
 * summary and is told to change step by the Setup button.
 */
#include "ui/tools/provisioning/av_wizard_chrome.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_elided_label.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

// A one-line notice: a small icon, the text cut with an ellipsis, and an
// optional compact action at the end of the line.
QFrame *inlineNotice(const QString &icon, const QString &objectName, bool problem, QWidget *parent,
                     AvWizardElidedLabel **text, const QString &actionLabel = QString(), QPushButton **action = nullptr)
{
    // text is written without a check, so it must point to a real pointer. action is written only
    // when it is given and actionLabel is not empty; a caller must start its button pointer at
    // nullptr to tell whether there is a button.
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    if (problem)
        setProblemBanner(frame);
    else
        setCard(frame);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 4, 8, 4);
    row->setSpacing(8);
    auto *glyph = new QLabel(frame);
    glyph->setPixmap(materialIconPixmap(icon, 18, colorScheme().primary, frame->devicePixelRatioF()));
    row->addWidget(glyph);
    *text = new AvWizardElidedLabel(QString(), frame);
    (*text)->setObjectName(QStringLiteral("noticeText"));
    setTextRole(*text, TextRole::body);
    // The stretch gives the text all leftover width. As its minimum width is 0, the text is cut
    // before the icon or the action lose room.
    row->addWidget(*text, 1);
    if (action && !actionLabel.isEmpty()) {
        *action = new QPushButton(actionLabel, frame);
        (*action)->setObjectName(QStringLiteral("noticeAction"));
        setButtonKind(*action, ButtonKind::compact);
        row->addWidget(*action);
    }
    return frame;
}

} // namespace

// The controller is held by reference and must outlive the chrome.
AvWizardChrome::AvWizardChrome(AvBulkProvisionWizard &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("wizardChrome"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_header = new WizardStepHeader(this);
    column->addWidget(m_header);

    AvWizardElidedLabel *switchText = nullptr;
    QPushButton *setup = nullptr;
    m_switchNotice = inlineNotice(QStringLiteral("router"), QStringLiteral("switchIpNotice"), true, this, &switchText,
                                  QStringLiteral("Setup"), &setup);
    switchText->setFullText(QStringLiteral("Switch IP required — open Job setup"));
    connect(setup, &QPushButton::clicked, this, [this] { m_controller.goToStep(0); });
    // The text stays empty until set() fills it.
    m_savedNotice = inlineNotice(QStringLiteral("save"), QStringLiteral("savedProgressNotice"), false, this, &m_savedText);
    // Several lines when it needs them: what is missing and what still works.
    auto *saveNotice = new QFrame(this);
    // Built by hand because inlineNotice() cuts its text to one line, while this one has to wrap.
    saveNotice->setObjectName(QStringLiteral("saveProblemNotice"));
    setProblemBanner(saveNotice);
    auto *saveRow = new QHBoxLayout(saveNotice);
    saveRow->setContentsMargins(12, 6, 12, 6);
    saveRow->setSpacing(8);
    auto *saveGlyph = new QLabel(saveNotice);
    saveGlyph->setPixmap(materialIconPixmap(QStringLiteral("warning"), 18, colorScheme().error, devicePixelRatioF()));
    // Keeps the icon beside the first line when the text wraps.
    saveRow->addWidget(saveGlyph, 0, Qt::AlignTop);
    m_saveText = new QLabel(saveNotice);
    m_saveText->setObjectName(QStringLiteral("saveProblemText"));
    // Shows characters such as < in a message as they are, instead of reading them as markup.
    m_saveText->setTextFormat(Qt::PlainText);
    m_saveText->setWordWrap(true);
    setTextRole(m_saveText, TextRole::body);
    saveRow->addWidget(m_saveText, 1);
    m_saveNotice = saveNotice;
    m_saveNotice->hide();
    auto *notices = new QVBoxLayout;
    notices->setContentsMargins(12, 0, 12, 0);
    notices->setSpacing(4);
    notices->addWidget(m_switchNotice);
    notices->addWidget(m_savedNotice);
    notices->addWidget(m_saveNotice);
    column->addLayout(notices);
}

QString AvWizardChrome::saveProblemText() const
{
    // isVisibleTo() ignores whether the chrome itself is on screen, so the text is also returned
    // while the window is hidden; isVisible() would give an empty string then.
    return m_saveNotice->isVisibleTo(this) ? m_saveText->text() : QString();
}

void AvWizardChrome::set(const Inputs &in)
{
    // Judged by the whole window, not by the chrome's own strip: 1000 x 650 is compact, 800 x 900
    // is not. Compact also drops the subtitle.
    const bool compact = AvWizardLayout::useCompactChrome(AvWizardLayout::windowSize(this));
    m_header->set(in.position, in.count, in.title, compact ? std::nullopt : in.subtitle, in.onStepTap, compact);
    m_switchNotice->setVisible(in.showSwitchIpNotice);
    m_savedNotice->setVisible(in.showSavedProgress);
    // The summary is made only when it is shown; a hidden notice keeps its old text.
    if (in.showSavedProgress)
        m_savedText->setFullText(AvBulkProvisionWizard::resumeSummary(m_controller.job()));
    m_saveText->setText(in.saveProblem);
    m_saveNotice->setVisible(!in.saveProblem.isEmpty());
}

} // namespace kelzo::provisioning
