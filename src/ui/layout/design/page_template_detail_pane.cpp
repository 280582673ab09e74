/*
 * Displays one page template in a stack of three states: a spinner, a "Select a template" hint,
 * and the details with chips, preview and note. The owner drives it through showState(), which
 * picks the state and refills the details only when the definition is a different object. In
 * keepAspect mode fitPreview() derives the preview's height from the pane's width, so it runs
 * after each refill and each resize; in remainingHeight mode the layout alone sizes the preview.
 */
#include "ui/layout/design/page_template_detail_pane.h"

#include "core/layout/design/templates/page_template_catalog_filter.h"
#include "ui/base/empty_layout.h"
#include "ui/base/theme.h"
#include "ui/layout/design/page_template_preview.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Builds one outlined pill; an empty icon name leaves out the glyph. The label's object name
// matters beyond styling, because chipTexts() finds the text by it.
QFrame *detailChip(const QString &text, const QString &icon, QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("detailChip"));
    setOutlined(chip);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    if (!icon.isEmpty()) {
        auto *glyph = new QLabel(chip);
        glyph->setPixmap(materialIcon(icon, colorScheme().onSurfaceVariant).pixmap(16, 16));
        row->addWidget(glyph);
    }
    auto *label = new QLabel(text, chip);
    label->setObjectName(QStringLiteral("chipText"));
    setTextRole(label, TextRole::small);
    row->addWidget(label);
    return chip;
}

QString noteText(const PageTemplateIndexEntry &entry)
{
    return QStringLiteral("Preview is locked to the template\u2019s design target. Apply keeps the current page size, "
                          "enables infinite canvas, and stores ")
           + entry.dimensions() + QStringLiteral(" as a design guide.");
}

} // namespace

PageTemplateDetailPane::PageTemplateDetailPane(PreviewFit fit, QWidget *parent) : QWidget(parent), m_fit(fit)
{
    setObjectName(QStringLiteral("pageTemplateDetail"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_states = new QStackedWidget(this);
    outer->addWidget(m_states);

    m_loading = new QWidget(m_states);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new BusySpinner(m_loading, colorScheme().primary), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_states->addWidget(m_loading);

    m_empty = new QLabel(QStringLiteral("Select a template"), m_states);
    m_empty->setObjectName(QStringLiteral("selectTemplate"));
    m_empty->setAlignment(Qt::AlignCenter);
    setTextRole(m_empty, TextRole::secondary);
    m_states->addWidget(m_empty);

    m_details = new QWidget(m_states);
    auto *column = new QVBoxLayout(m_details);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    m_title = new QLabel(m_details);
    m_title->setObjectName(QStringLiteral("templateTitle"));
    m_title->setWordWrap(true);
    setTextRole(m_title, TextRole::titleLarge);
    column->addWidget(m_title);
    m_description = new QLabel(m_details);
    m_description->setObjectName(QStringLiteral("templateDescription"));
    m_description->setWordWrap(true);
    setTextRole(m_description, TextRole::secondary);
    column->addWidget(m_description);
    m_chipHolder = new QWidget(m_details);
    m_chips = new FlowLayout(m_chipHolder);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacings(6, 6);
    column->addWidget(m_chipHolder);
    m_previewFrame = new QFrame(m_details);
    m_previewFrame->setObjectName(QStringLiteral("previewFrame"));
    setOutlined(m_previewFrame);
    auto *frameLayout = new QVBoxLayout(m_previewFrame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    m_preview = new PageTemplatePreview(nullptr, m_previewFrame);
    m_preview->setMinimumSize(120, 80);
    frameLayout->addWidget(m_preview);
    // With remainingHeight the frame has the only stretch in the column and absorbs the spare
    // height. With keepAspect it gets none, since fitPreview() fixes its height, and the stretch
    // added after the note takes up the slack instead.
    column->addWidget(m_previewFrame, fit == PreviewFit::remainingHeight ? 1 : 0);
    m_note = new QLabel(m_details);
    m_note->setObjectName(QStringLiteral("templateNote"));
    m_note->setWordWrap(true);
    setTextRole(m_note, TextRole::hint);
    column->addWidget(m_note);
    if (fit == PreviewFit::keepAspect)
        column->addStretch(1);
    m_states->addWidget(m_details);
    m_states->setCurrentWidget(m_empty);
}

void PageTemplateDetailPane::showState(bool loading, std::shared_ptr<const PageTemplateDefinition> definition)
{
    // Loading only switches the stack. The filled details and m_definition stay, so if the same
    // definition comes back afterwards it is shown again without a rebuild.
    if (loading) {
        m_states->setCurrentWidget(m_loading);
        return;
    }
    // Dropping the definition here releases the pane's share of it, and makes a later showState()
    // with the same object fill the details anew.
    if (!definition) {
        m_definition.reset();
        m_preview->setDefinition(nullptr);
        m_states->setCurrentWidget(m_empty);
        return;
    }
    m_states->setCurrentWidget(m_details);
    // Compares the shared pointers, not the contents: an equal definition loaded as a second
    // object still rebuilds the chips and texts.
    if (definition == m_definition)
        return;
    // The argument is empty after the move, so everything below reads through m_definition, which
    // also keeps the entry reference valid.
    m_definition = std::move(definition);
    const PageTemplateIndexEntry &entry = m_definition->entry;
    m_title->setText(entry.title);
    m_description->setText(entry.description);
    m_description->setVisible(!entry.description.isEmpty());
    // The old chips must be deleted before new ones are added, or the tags of the previous
    // template would stay in the row.
    emptyLayout(m_chips, TakenWidgets::deleted);
    const std::optional<DesignTarget> target = entry.designTarget();
    m_chips->addWidget(detailChip(pageTemplateCategoryLabel(entry.category), QString(), m_chipHolder));
    // An entry whose design target cannot be resolved still gets a chip, showing the raw target id
    // in place of a label.
    m_chips->addWidget(detailChip(target ? target->label : entry.designTargetId, QStringLiteral("tablet"), m_chipHolder));
    m_chips->addWidget(detailChip(entry.dimensions(), QString(), m_chipHolder));
    for (const QString &tag : entry.tags)
        m_chips->addWidget(detailChip(tag, QString(), m_chipHolder));
    m_preview->setDefinition(m_definition);
    m_note->setText(noteText(entry));
    // A new template can have another aspect at an unchanged pane width, where no resize event
    // would come to correct the height.
    fitPreview();
}

bool PageTemplateDetailPane::isShowingLoading() const
{
    return m_states->currentWidget() == m_loading;
}

bool PageTemplateDetailPane::isShowingEmpty() const
{
    return m_states->currentWidget() == m_empty;
}

// Reads the texts back from the chip widgets in layout order: category, design target, dimensions,
// then the tags.
QStringList PageTemplateDetailPane::chipTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_chips->count(); ++i)
        if (QWidget *chip = m_chips->itemAt(i)->widget())
            texts << chip->findChild<QLabel *>(QStringLiteral("chipText"))->text();
    return texts;
}

// Answers for the state on display, not for the tallest one. The hint is a bare label without a
// layout, so its size hint stands in for a computed height.
int PageTemplateDetailPane::heightForWidth(int width) const
{
    return m_states->currentWidget()->layout() ? m_states->currentWidget()->layout()->totalHeightForWidth(width)
                                               : m_states->currentWidget()->sizeHint().height();
}

void PageTemplateDetailPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitPreview();
}

// Does nothing without a definition, as the aspect comes from its entry. The aspect is width over
// height: a pane 360 wide less margins of 20 on both sides leaves 320, and an aspect of 0.8 gives
// a frame 400 high.
void PageTemplateDetailPane::fitPreview()
{
    if (m_fit != PreviewFit::keepAspect || !m_definition)
        return;
    // The pane scrolls: the preview takes the width and the template's aspect.
    const QMargins margins = m_details->layout()->contentsMargins();
    // A pane narrower than its margins, as can happen before the first layout, would give a
    // negative width; 1 is the floor.
    const int width = qMax(1, this->width() - margins.left() - margins.right());
    const int height = qRound(width / pageTemplatePreviewAspect(m_definition->entry));
    // Setting the height only on a change keeps a resize from requesting another layout pass each
    // time. updateGeometry() then tells the surrounding layout or scroll area that the pane's
    // height needs have changed.
    if (m_previewFrame->height() != height) {
        m_previewFrame->setFixedHeight(height);
        updateGeometry();
    }
}

} // namespace kelzo::layout
