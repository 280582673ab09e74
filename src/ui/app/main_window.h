#pragma once

// The one main window: the application shell over a stack of pages that the
// route navigator drives, starting at the route "/".
#include <QCoro/QCoroTask>
#include <QMainWindow>

class QKeyEvent;
class QStackedWidget;

namespace kelzo {

class AppContext;

class Navigator;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kDesignedWidth = 1280;
    static constexpr int kDesignedHeight = 800;

    explicit MainWindow(AppContext &context, QWidget *parent = nullptr);
    QStackedWidget *pages() const { return m_pages; }
    Navigator *navigator() const { return m_navigator; }
    // Whether the root page shows its content rather than the progress of
    // its first load; rootContentShown() says when it comes to.
    bool rootShowsContent() const;

Q_SIGNALS:
    void rootContentShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Shown, minimised and hidden reach the application's life cycle.
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Unsaved layout edits are asked about first (save, discard, cancel).
    void closeEvent(QCloseEvent *event) override;

private:
    void reportShown();
    QCoro::Task<> closeAfterAsking();

    AppContext &m_context;
    bool pressFocusedButton(QObject *watched, QKeyEvent *key);

    QStackedWidget *m_pages;
    Navigator *m_navigator;
    bool m_askingToClose = false;
    bool m_closeAnswered = false;
    bool m_rootShowsContent = true;
};

// The text scale the shell applies: the platform's factor kept within 0.85 to 1.3.
double clampTextScale(double platformFactor);

} // namespace kelzo
