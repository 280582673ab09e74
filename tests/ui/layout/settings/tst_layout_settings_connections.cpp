// "TCP / Telnet Connections" over real pools: a raw TCP connection to a
// loopback echo and a telnet session with a real telnet daemon, the macro
// dialog (Enter saves, Cancel keeps, blank and Clear remove), closing one
// connection and closing all.
#include "core/layout/exec/transports/connection_pool.h"
#include "peers/tcp_peer.h"
#include "peers/telnetd_peer.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/layout/settings/connection_manager_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::waitTask;

namespace {

const QString kLocal = QStringLiteral("127.0.0.1");

// Timings in milliseconds, shared by the TCP and the telnet pool of a test. Fields not set here
// keep the defaults of PoolTimings.
PoolTimings quickTimings()
{
    PoolTimings t;
    t.connectTimeoutMs = 2000;
    t.pollMs = 20;
    t.settleMaxMs = 400;
    t.settleQuietMs = 50;
    t.defaultPromptMs = 2000;
    return t;
}

// A missing row gives an empty text, so a polled startsWith or endsWith check fails and is tried
// again instead of reaching through a null pointer. The label itself is expected in every row.
QString subtitleOf(ConnectionManagerDialog &dialog, const QString &row)
{
    QWidget *widget = dialog.row(row);
    return widget ? widget->findChild<QLabel *>(QStringLiteral("rowSubtitle"))->text() : QString();
}

// Looks the button up by object name at each call, so no pointer into a row is kept from one step
// to the next. Null when the row or the button is missing.
QToolButton *rowButton(ConnectionManagerDialog &dialog, const QString &row, const char *name)
{
    QWidget *widget = dialog.row(row);
    return widget ? widget->findChild<QToolButton *>(QLatin1String(name)) : nullptr;
}

// Opens the macro dialog of a row and gives it once it shows.
ReauthMacroDialog *openMacroDialog(ConnectionManagerDialog &dialog, const QString &row)
{
    QToolButton *button = rowButton(dialog, row, "reauthButton");
    if (!button)
        return nullptr;
    // The macro dialog is a child of the connection dialog, so findChild can reach it. The wait
    // also covers a dialog that is created at once but shown later.
    button->click();
    ReauthMacroDialog *macro = nullptr;
    (void)QTest::qWaitFor([&] {
        macro = dialog.findChild<ReauthMacroDialog *>();
        return macro && macro->isVisible();
    });
    return macro;
}

} // namespace

class TestLayoutSettingsConnections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void idleTimeAndSubtitle_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<qint64>("idleMs");
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fresh") << true << qint64(0) << QString() << QStringLiteral("Connected • Idle: 0s");
        // Whole seconds are cut off, not rounded: 59999 ms is 59 s, and not yet "1m 0s".
        QTest::newRow("59 s") << true << qint64(59999) << QString() << QStringLiteral("Connected • Idle: 59s");
        // 61000 ms is 61 s, one full minute and 1 s over.
        QTest::newRow("61 s") << true << qint64(61000) << QString() << QStringLiteral("Connected • Idle: 1m 1s");
        QTest::newRow("125 s with macro")
            << true << qint64(125000) << QStringLiteral("login") << QStringLiteral("Connected • Idle: 2m 5s • Reauth: login");
        // 75 × 60000 ms is 4500 s. Minutes run on past 59 and are not turned into hours.
        QTest::newRow("75 min, no hours") << true << qint64(75 * 60000) << QString()
                                          << QStringLiteral("Connected • Idle: 75m 0s");
        // Without a connection the 5 s of idle time are left out, while the macro is still named.
        QTest::newRow("disconnected with macro")
            << false << qint64(5000) << QStringLiteral("m1") << QStringLiteral("Disconnected • Reauth: m1");
    }

    void idleTimeAndSubtitle()
    {
        QFETCH(bool, connected);
        QFETCH(qint64, idleMs);
        QFETCH(QString, macro);
        QFETCH(QString, expected);
        ConnectionStatus status;
        status.host = kLocal;
        status.port = 23;
        status.isConnected = connected;
        status.lastActivityMs = 1000000;
        // The id is optional. Leaving it unset, rather than setting an empty one, is the state for
        // "no macro".
        if (!macro.isEmpty())
            status.reauthMacroId = macro;
        // The current time is passed in, so the idle time is exactly idleMs and no clock takes
        // part.
        QCOMPARE(connectionSubtitle(status, 1000000 + idleMs), expected);
    }

    void walkBothPools()
    {
        // The walk needs a real daemon, so without one all of it is skipped, the TCP steps
        // included.
        if (test::TelnetdPeer::telnetdPath().isEmpty())
            QSKIP("no telnet daemon installed (package inetutils-telnetd)");
        test::TelnetLoginScript login;
        test::TelnetdPeer daemon(login.program(QStringLiteral("LOGIN: "), 10));
        test::TcpPeer echo(test::TcpPeer::Echo);
        // Both pools are declared before the dialog and so destroyed after it, which the dialog
        // needs as it is built over them. The peers come first and outlive the pools.
        ConnectionManager tcp(quickTimings());
        TelnetConnectionManager telnet(quickTimings());

        ConnectionManagerDialog dialog(tcp, telnet);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.rowNames().isEmpty());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("emptyText")));
        test::saveScreenshot(&dialog, QStringLiteral("layout_settings_connections_empty"));

        // Connections opened while the dialog shows appear in it, each under its pool's heading.
        const QString tcpRow = QStringLiteral("tcp:%1:%2").arg(kLocal).arg(echo.port());
        const QString telnetRow = QStringLiteral("telnet:%1:%2").arg(kLocal).arg(daemon.port());
        // Sending is enough to open a connection: no getConnection call comes before it, and the
        // row still has to appear.
        QVERIFY(waitTask(tcp.send(kLocal, echo.port(), "x", std::nullopt, 0)));
        QTRY_COMPARE(dialog.rowNames(), QStringList{tcpRow});
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("tcp:heading")));
        // A heading belongs to a pool that has rows, so the telnet heading must wait for the first
        // session.
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("telnet:heading")));
        // A limit of 10 s of its own, as a session with a separate daemon process has to be set
        // up.
        QVERIFY(waitTask(telnet.getConnection(kLocal, daemon.port()), std::chrono::milliseconds(10000)));
        // The TCP rows come before the telnet rows.
        QTRY_COMPARE(dialog.rowNames(), (QStringList{tcpRow, telnetRow}));
        QVERIFY(subtitleOf(dialog, telnetRow).startsWith(QStringLiteral("Connected • Idle: ")));
        QCOMPARE(rowButton(dialog, telnetRow, "reauthButton")->toolTip(), QStringLiteral("Set reauth macro"));
        QCOMPARE(rowButton(dialog, telnetRow, "closeConnectionButton")->toolTip(), QStringLiteral("Close connection"));

        // Enter in the field saves the trimmed id.
        ReauthMacroDialog *macro = openMacroDialog(dialog, telnetRow);
        QVERIFY(macro);
        QCOMPARE(macro->field()->placeholderText(), QStringLiteral("Macro ID (optional)"));
        test::saveScreenshot(macro, QStringLiteral("layout_settings_connections_macro"));
        QTest::keyClicks(macro->field(), QStringLiteral("  login  "));
        QTest::keyClick(macro->field(), Qt::Key_Return);
        // "  login  " was typed; the pool must hold "login".
        QTRY_COMPARE(telnet.getReauthMacroId(kLocal, daemon.port()), std::optional(QStringLiteral("login")));
        QTRY_VERIFY(subtitleOf(dialog, telnetRow).endsWith(QStringLiteral(" • Reauth: login")));
        // Same host and port, asked of the other pool: each pool keeps ids of its own.
        QCOMPARE(tcp.getReauthMacroId(kLocal, daemon.port()), std::nullopt);
        test::saveScreenshot(&dialog, QStringLiteral("layout_settings_connections"));

        // Cancel and Escape keep the id; a blank Save and Clear remove it.
        macro = openMacroDialog(dialog, telnetRow);
        QVERIFY(macro);
        QCOMPARE(macro->field()->text(), QStringLiteral("login"));
        // The typed text must be dropped by Cancel. The stored id is compared after Escape as
        // well, so one check covers both ways out.
        QTest::keyClicks(macro->field(), QStringLiteral("other"));
        macro->cancelButton()->click();
        // The old dialog has to be gone before the next one opens, or findChild in openMacroDialog
        // could return the one just closed.
        QTRY_VERIFY(!dialog.findChild<ReauthMacroDialog *>());
        macro = openMacroDialog(dialog, telnetRow);
        QVERIFY(macro);
        QTest::keyClick(macro->field(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog.findChild<ReauthMacroDialog *>());
        QCOMPARE(telnet.getReauthMacroId(kLocal, daemon.port()), std::optional(QStringLiteral("login")));
        macro = openMacroDialog(dialog, telnetRow);
        QVERIFY(macro);
        // Three blanks trim to nothing, and saving nothing removes the id rather than storing an
        // empty one.
        macro->field()->setText(QStringLiteral("   "));
        macro->saveButton()->click();
        QTRY_COMPARE(telnet.getReauthMacroId(kLocal, daemon.port()), std::nullopt);
        // Put back directly in the pool, so that Clear has an id to remove.
        telnet.setReauthMacroId(kLocal, daemon.port(), QStringLiteral("login"));
        macro = openMacroDialog(dialog, telnetRow);
        QVERIFY(macro);
        // Clear takes effect by itself, with no Save after it.
        macro->clearButton()->click();
        QTRY_COMPARE(telnet.getReauthMacroId(kLocal, daemon.port()), std::nullopt);
        QTRY_VERIFY(!subtitleOf(dialog, telnetRow).contains(QStringLiteral("Reauth")));

        // Closing the telnet session drops its row and keeps the other pool's.
        telnet.setReauthMacroId(kLocal, daemon.port(), QStringLiteral("login"));
        rowButton(dialog, telnetRow, "closeConnectionButton")->click();
        QTRY_COMPARE(dialog.rowNames(), QStringList{tcpRow});
        // Checked without polling: once the row has gone, the pool must have dropped the session
        // too.
        QVERIFY(telnet.getConnectionStatuses().isEmpty());
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("telnet:heading")));
        // The id belongs to the pool's host and port, not to the closed session.
        QCOMPARE(telnet.getReauthMacroId(kLocal, daemon.port()), std::optional(QStringLiteral("login")));

        // A connection the device hangs up disappears by itself.
        test::TcpPeer hangUp(test::TcpPeer::CloseAtOnce);
        QVERIFY(waitTask(tcp.getConnection(kLocal, hangUp.port())));
        // A row for the port that hung up would make the list one longer than this.
        QTRY_COMPARE(dialog.rowNames(), QStringList{tcpRow});

        // Close all empties both pools without closing the dialog.
        QVERIFY(waitTask(telnet.getConnection(kLocal, daemon.port()), std::chrono::milliseconds(10000)));
        // The two rows are the echo connection, open since the start, and the new telnet session.
        QTRY_COMPARE(dialog.rowNames().size(), 2);
        dialog.closeAllButton()->click();
        // The pools are checked right after the click and must be empty by then; the rows are
        // allowed to follow a little later.
        QVERIFY(tcp.getConnectionStatuses().isEmpty());
        QVERIFY(telnet.getConnectionStatuses().isEmpty());
        QTRY_VERIFY(dialog.rowNames().isEmpty());
        QVERIFY(dialog.isVisible());
        // The echo peer sees exactly one close, that of the connection opened at the start.
        QTRY_COMPARE(echo.closedConnections(), 1);

        // Done closes; the pools no longer reach the closed dialog.
        dialog.doneButton()->click();
        QVERIFY(!dialog.isVisible());
        // Makes the TCP pool change once more. The dialog object still exists on the stack, so its
        // row names can be read, and they must stay empty.
        QVERIFY(waitTask(tcp.send(kLocal, echo.port(), "y", std::nullopt, 0)));
        test::settle(&dialog);
        QVERIFY(dialog.rowNames().isEmpty());
        tcp.closeAll();
    }

    void narrowDialogStacksItsButtons()
    {
        ConnectionManager tcp(quickTimings());
        TelnetConnectionManager telnet(quickTimings());
        ConnectionManagerDialog dialog(tcp, telnet);
        // Lifts any maximum size, so that the widths set below are not cut down by it.
        dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        dialog.resize(320, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // At a width of 320 "Close all" stands above "Done"; at 480 both share one line. The
        // checks poll because the layout may settle only after the resize has been handled.
        QTRY_VERIFY(dialog.closeAllButton()->y() < dialog.doneButton()->y());
        dialog.resize(480, 400);
        QTRY_COMPARE(dialog.closeAllButton()->y(), dialog.doneButton()->y());
    }
};

QTEST_MAIN(TestLayoutSettingsConnections)
#include "tst_layout_settings_connections.moc"
