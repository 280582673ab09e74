#pragma once

// The details of the chosen page template: its title and description, chips
// for its category, design target, size and tags, the painted preview in a
// rounded frame and the note on what applying keeps. Shows a progress
// indicator while the definition loads and "Select a template" without one.
#include "core/layout/design/templates/page_template_definition.h"

#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QStackedWidget;

namespace kelzo {
class FlowLayout;
}

namespace kelzo::layout {

class PageTemplatePreview;

class PageTemplateDetailPane : public QWidget
{
    Q_OBJECT
public:
    // How the preview is sized: the height left in the pane, or the width
    // with the template's aspect (for a pane that scrolls).
    enum class PreviewFit { remainingHeight, keepAspect };

    explicit PageTemplateDetailPane(PreviewFit fit, QWidget *parent = nullptr);

    void showState(bool loading, std::shared_ptr<const PageTemplateDefinition> definition);

    bool isShowingLoading() const;
    bool isShowingEmpty() const;
    PageTemplatePreview *preview() const { return m_preview; }
    QFrame *previewFrame() const { return m_previewFrame; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *noteLabel() const { return m_note; }
    // The chips' texts, in order.
    QStringList chipTexts() const;

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return m_fit == PreviewFit::keepAspect; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitPreview();

    PreviewFit m_fit;
    std::shared_ptr<const PageTemplateDefinition> m_definition;
    QStackedWidget *m_states;
    QWidget *m_loading;
    QLabel *m_empty;
    QWidget *m_details;
    QLabel *m_title;
    QLabel *m_description;
    QWidget *m_chipHolder;
    FlowLayout *m_chips;
    QFrame *m_previewFrame;
    PageTemplatePreview *m_preview;
    QLabel *m_note;
};

} // namespace kelzo::layout
