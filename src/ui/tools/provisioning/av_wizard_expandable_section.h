#pragma once

// A section of a wizard step that opens and closes: a header with an arrow,
// the title and a subtitle, over a body that shows only while it is open.
// It starts closed.
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace kelzo::provisioning {

class AvWizardExpandableSection : public QWidget
{
    Q_OBJECT
public:
    AvWizardExpandableSection(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    // Where the section's content goes.
    QWidget *body() const { return m_body; }
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    QToolButton *toggle() const { return m_toggle; }

private:
    QToolButton *m_toggle = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
};

} // namespace kelzo::provisioning
