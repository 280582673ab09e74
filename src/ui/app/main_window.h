#pragma once

// The one main window: a stack of pages that the route navigator drives.
#include <QMainWindow>

class QStackedWidget;

namespace kelzo {

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kDesignedWidth = 1280;
    static constexpr int kDesignedHeight = 800;

    explicit MainWindow(QWidget *parent = nullptr);
    QStackedWidget *pages() const { return m_pages; }

private:
    QStackedWidget *m_pages;
};

} // namespace kelzo
