#pragma once

// The frame of a full page: an app bar with a back control, a title and
// actions on the right, over the page's body.
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelzo {

class PageScaffold : public QWidget
{
    Q_OBJECT
public:
    explicit PageScaffold(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    // Adds a control at the right end of the app bar.
    void addAction(QWidget *action);
    void setBackVisible(bool visible);
    QToolButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }

Q_SIGNALS:
    // Emitted before the navigator is asked to close the page.
    void backRequested();

private:
    QToolButton *m_back;
    QLabel *m_title;
    QHBoxLayout *m_actions;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
};

} // namespace kelzo
