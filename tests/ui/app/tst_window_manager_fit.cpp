// On an X server of 800 × 600 with a window manager, which frames each
// window after it is mapped and tells the frame's size only then: the main
// window and a dialog as large as the screen end with their whole frame,
// title bar and its buttons included, on the screen. The program starts its
// own X server (Xvfb, on a display it finds free) and window manager
// (openbox), so it has a main of its own; where either is missing it skips,
// saying which.
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/app/main_window.h"
#include "ui/base/theme.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelzo;

namespace {

constexpr QSize kScreen(800, 600);
constexpr int kStartDeadline_ms = 20000;

// A child process in a process group of its own, reading nothing, its
// standard output into `out` when one is given.
pid_t startChild(const QList<QByteArray> &args, int out, int keep = -1)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out >= 0 ? out : null, STDOUT_FILENO);
    QList<char *> argv;
    for (const QByteArray &arg : args)
        argv << const_cast<char *>(arg.constData());
    argv << nullptr;
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keep)
            ::close(fd);
    ::execvp(argv.first(), argv.data());
    ::_exit(127);
}

void stopChild(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// What a child writes to the pipe, up to a line that holds `until`, or all
// it wrote when the deadline came first.
QByteArray readUntil(int fd, const QByteArray &until)
{
    QByteArray got;
    QDeadlineTimer deadline(kStartDeadline_ms);
    while (!got.contains(until) && !deadline.hasExpired()) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0)
            break;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

// Xvfb on a free display, and openbox on it once it takes connections.
struct XSession {
    pid_t server = -1;
    pid_t manager = -1;
    QString display;
    QString problem;

    XSession()
    {
        for (const char *tool : {"Xvfb", "openbox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                problem = QStringLiteral("needs %1 (packages xvfb, openbox)").arg(QLatin1String(tool));
                return;
            }
        int serverPipe[2];
        if (::pipe(serverPipe) != 0)
            return;
        server = startChild({"Xvfb", "-displayfd", QByteArray::number(serverPipe[1]), "-screen", "0",
                             QByteArray::number(kScreen.width()) + "x" + QByteArray::number(kScreen.height()) + "x24",
                             "-nolisten", "tcp"},
                            -1, serverPipe[1]);
        ::close(serverPipe[1]);
        const QByteArray number = readUntil(serverPipe[0], "\n").trimmed();
        ::close(serverPipe[0]);
        if (number.isEmpty()) {
            problem = QStringLiteral("Xvfb told no display");
            return;
        }
        display = QStringLiteral(":") + QString::fromLatin1(number);
        qputenv("DISPLAY", display.toLatin1());
        int managerPipe[2];
        if (::pipe(managerPipe) != 0)
            return;
        manager = startChild({"openbox", "--sm-disable", "--startup", "echo managing"}, managerPipe[1]);
        ::close(managerPipe[1]);
        const bool managing = readUntil(managerPipe[0], "managing").contains("managing");
        ::close(managerPipe[0]);
        if (!managing)
            problem = QStringLiteral("openbox did not start on %1").arg(display);
    }
    ~XSession()
    {
        stopChild(manager);
        stopChild(server);
    }
};

bool framed(const QWidget &window)
{
    return window.windowHandle() && !window.windowHandle()->frameMargins().isNull();
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestWindowManagerFit : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), kScreen);
        applyTheme(*qApp);
    }

    // The designed size does not fit: the window opens maximised, its frame
    // where the window manager puts it, inside the area.
    void mainWindowFrameOnTheScreen()
    {
        MainWindow window(m_sandbox.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(framed(window), 10000);
        const QRect area = window.screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(window.frameGeometry()),
                     qPrintable(rectText(window.frameGeometry()) + QStringLiteral(" in ") + rectText(area)));
        test::saveScreenshot(&window, QStringLiteral("window_manager_main_window"));
    }

    // A dialog whose content wants nearly the whole screen: once its frame
    // is known, it is made smaller and moved, so that the frame fits too.
    void largeDialogFrameOnTheScreen()
    {
        MainWindow window(m_sandbox.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QDialog dialog(&window);
        dialog.setWindowTitle(QStringLiteral("Large"));
        auto *column = new QVBoxLayout(&dialog);
        auto *content = new QLabel(QStringLiteral("Content as large as the screen"), &dialog);
        content->setMinimumSize(kScreen.width() - 30, kScreen.height() - 30);
        column->addWidget(content);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY_WITH_TIMEOUT(framed(dialog), 10000);
        const QRect area = dialog.screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(dialog.frameGeometry()),
                     qPrintable(rectText(dialog.frameGeometry()) + QStringLiteral(" in ") + rectText(area)));
    }
};

int main(int argc, char **argv)
{
    const XSession session;
    if (!session.problem.isEmpty() || session.display.isEmpty()) {
        std::printf("SKIP   : TestWindowManagerFit::initTestCase() %s\n",
                    qPrintable(session.problem.isEmpty() ? QStringLiteral("no X server could be started")
                                                         : session.problem));
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("tst_window_manager_fit"));
        TestWindowManagerFit test;
        QTEST_SET_MAIN_SOURCE_PATH
        status = QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_window_manager_fit.moc"
