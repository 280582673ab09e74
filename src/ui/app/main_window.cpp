#include "ui/app/main_window.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelzo {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_pages(new QStackedWidget(this))
{
    setWindowTitle(QStringLiteral("Kelzo Control"));
    setObjectName(QStringLiteral("mainWindow"));
    resize(kDesignedWidth, kDesignedHeight);
    setCentralWidget(m_pages);

    auto *home = new QWidget(m_pages);
    home->setObjectName(QStringLiteral("homePlaceholder"));
    auto *layout = new QVBoxLayout(home);
    auto *title = new QLabel(QStringLiteral("Kelzo Control"), home);
    title->setObjectName(QStringLiteral("appBarTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_pages->addWidget(home);
}

} // namespace kelzo
