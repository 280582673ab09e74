#pragma once

// A small help button beside a section's label; it opens the help text in a
// dialog with one "Close" button.
#include <QToolButton>

namespace kelzo::layout {

class PropertyPanelFieldHelp : public QToolButton
{
    Q_OBJECT
public:
    PropertyPanelFieldHelp(QString helpTitle, QString helpBody, QWidget *parent = nullptr);

    const QString &helpTitle() const { return m_title; }
    const QString &helpBody() const { return m_body; }

    // The dialog over the context's window; the text is selectable and
    // scrolls within 420 × 360. It deletes itself once closed.
    static QDialog *show(QWidget *context, const QString &helpBody, const QString &helpTitle);

private:
    QString m_title;
    QString m_body;
};

} // namespace kelzo::layout
