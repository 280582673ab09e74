// The one sentence a user sees for a remote error: the rules in their order,
// Qt's own socket error texts among the inputs, the refused-pairing test, and
// that no token, key, PIN or query of an address reaches the text.
#include "core/remotes/remote_error.h"
#include "peers/tcp_peer.h"
#include "core/remotes/remote_error_text.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace kelzo;

Q_DECLARE_METATYPE(kelzo::RemoteErrorKind)

class TestRemoteErrorText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data()
    {
        // The kind travels as an int and is cast back to RemoteErrorKind in rules().
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("text");
        const int plain = int(RemoteErrorKind::plain), state = int(RemoteErrorKind::state),
                  unsupported = int(RemoteErrorKind::unsupported), timeout = int(RemoteErrorKind::timeout);
        // Left open at the end: the rows append the brand and a full stop.
        const QString denied = QStringLiteral("The TV denied or revoked access. Click Re-pair, then Allow / Accept on the ");
        const QString advice = QStringLiteral(" Check Wi\u2011Fi / subnet and that the TV is on.");

        // The number in a row name is the rule's place in the order, and the first rule that fits
        // decides. This message also has words for cancelling and timing out, yet the kind wins.
        QTest::newRow("1 unsupported wins over later words") << unsupported << "pairing cancelled, timed out" << "LG TV"
                                                             << "That button is not supported on the current LG TV connection.";
        QTest::newRow("2 canceled with one l, before the Apple rules")
            << plain << "Companion error: pairing canceled" << "Apple TV" << "Pairing cancelled.";
        // The message also has the "Companion error: reason" form that rule 7 quotes, so this rule
        // has to come before it.
        QTest::newRow("3 Apple pairing not allowed")
            << plain << "Companion error: not allowed" << "Apple TV"
            << "Apple TV blocked pairing. On the TV: Settings \u2192 AirPlay and HomeKit \u2192 Allow Access \u2192 Anyone on "
               "the Same Network; and Settings \u2192 General \u2192 Restrictions \u2192 Remote App Pairing \u2192 Allow. Then click Retry.";
        QTest::newRow("4 Apple proof mismatch") << state << "SRP proof mismatch" << "Apple TV"
                                                << "Wrong PIN or Apple TV rejected the code. Check the PIN on screen and click Retry.";
        QTest::newRow("5 Apple pair-verify") << plain << "Companion auth error (0x05)" << "Apple TV"
                                             << "Apple TV pairing is no longer valid. Click Re-pair and enter the new PIN on the TV.";
        QTest::newRow("6 Apple session") << state << "no peer session" << "Apple TV"
                                         << "Apple TV session did not start. Click Retry. If it keeps failing, check AirPlay "
                                            "Allow Access and Remote App Pairing restrictions.";
        // The blank after the reason is trimmed, or the sentence would read "Busy ." with a gap.
        QTest::newRow("7 Apple companion reason") << plain << "Companion error: Busy " << "Apple TV"
                                                  << "Apple TV: Busy. Click Retry, or check AirPlay access / Remote App Pairing restrictions.";
        // The same message as in the row above with another brand: the Apple rule is passed over
        // and the message is shown as it is.
        QTest::newRow("7 not for another brand: 13 strips the type") << plain << "Companion error: Busy" << "LG TV"
                                                                      << "Companion error: Busy";
        // The match ignores case: the message is in capitals here and "Forbidden" in the pairing
        // test below.
        QTest::newRow("8 forbidden, any case") << plain << "HTTP 403 FORBIDDEN" << "Samsung TV" << denied + "Samsung TV.";
        QTest::newRow("8 Apple denial") << plain << "pairing rejected" << "Apple TV"
                                        << "Apple TV rejected pairing. Click Re-pair and enter the PIN shown on the TV.";
        // The words token and invalid need not stand next to each other.
        QTest::newRow("8 invalid token") << state << "token is invalid" << "Vizio TV" << denied + "Vizio TV.";
        // Values after secret names are masked as ***, as in the PIN row further down. The word
        // after "auth:" must still be seen by the denial rule, so masking may not hide it from the
        // choice.
        QTest::newRow("8 denial after a name that hides secrets") << plain << "pairing failed, auth: denied" << "LG TV"
                                                                  << denied + "LG TV.";
        // The match is on letters and not on whole words: "ping" contains "pin", so a time-out
        // with this message gets the PIN sentence.
        QTest::newRow("9 pin inside a longer word") << timeout << "ping" << "Roku"
                                                    << "Timed out waiting for the PIN on the Roku. Try again while the code is still on screen.";
        // An empty brand makes rules() call the overload without one, and the sentence then speaks
        // of "the TV".
        QTest::newRow("10 timed out, no brand") << plain << "connect timed out" << ""
                                                << "Timed out waiting for approval on the TV. Keep the TV on, watch for the "
                                                   "Allow / Accept prompt, then try again.";
        // The message given has no word about time; the timeout kind brings it to this rule.
        QTest::newRow("10 Apple") << timeout << "exchange" << "Apple TV"
                                  << "Timed out talking to the Apple TV. Keep it awake on the same Wi\u2011Fi and click Retry.";
        QTest::newRow("11 closed") << state << "socket closed" << "LG TV" << "Connection to LG TV closed. Click Retry to reconnect.";
        QTest::newRow("12 connection refused") << plain << "Connection refused" << "LG TV"
                                               << "Cannot reach LG TV at this IP: it refused the connection." + advice;
        // A set that was not reached hears what happened, and never of a prompt to approve.
        QTest::newRow("not reached: the connect timed out") << timeout << "connecting to wss://10.0.0.9:8002/api" << "Samsung TV"
                                                            << "Cannot reach Samsung TV at this IP: nothing answers there." + advice;
        // Close to the row for rule 10, but with a different outcome: "connect timed out" speaks
        // of an approval prompt, while this socket error says that nothing answered.
        QTest::newRow("not reached: a socket time-out") << plain << "SocketException: connection timed out" << "TCL TV"
                                                        << "Cannot reach TCL TV at this IP: nothing answers there." + advice;
        // The usual advice is not appended, because the remedy for a failed lookup is to correct
        // the name or use the IP address.
        QTest::newRow("not reached: the name") << plain << "failed host lookup (Host not found)" << "Vizio TV"
                                               << "Cannot reach Vizio TV: its name could not be found on this network. "
                                                  "Check the name, or enter the TV's IP address instead.";
        QTest::newRow("not reached: no route") << plain << "network is unreachable" << "LG TV"
                                               << "Cannot reach LG TV at this IP: this computer has no route to it." + advice;
        QTest::newRow("13 state error loses its prefix") << state << "LG remote is not ready" << "LG TV"
                                                         << "LG remote is not ready";
        // The transport's name is replaced by the brand when the brand is Google TV. The next row
        // has the same message with the TCL brand and keeps it.
        QTest::newRow("13 a TCL transport names the Google TV") << state << "TCL ADB not connected" << "Google TV"
                                                               << "Google TV ADB not connected";
        QTest::newRow("13 and the TCL TV as it is") << state << "TCL ADB not connected" << "TCL TV"
                                                    << "TCL ADB not connected";
        // Blanks around the message are removed as well.
        QTest::newRow("13 plain loses its prefix") << plain << "  something odd  " << "LG TV" << "something odd";
    }
    void rules()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, brand);
        QFETCH(QString, text);
        const RemoteError error(RemoteErrorKind(kind), message, 8000);
        // An empty brand selects the overload without a brand, so its default wording is covered
        // too.
        QCOMPARE(brand.isEmpty() ? friendlyRemoteError(error) : friendlyRemoteError(error, brand), text);
    }

    // Qt's own wording of socket failures reaches the rules that name them.
    void qtSocketErrors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("qtText");
        QTest::addColumn<QString>("begins");
        // Only the start of the sentence is compared, so these rows check which rule was reached
        // and not its full wording.
        QTest::newRow("refused") << int(QAbstractSocket::ConnectionRefusedError) << "Connection refused" << "Cannot reach ";
        QTest::newRow("host not found") << int(QAbstractSocket::HostNotFoundError) << "Host not found" << "Cannot reach ";
        QTest::newRow("unreachable") << int(QAbstractSocket::NetworkError) << "Network unreachable" << "Cannot reach ";
        // A longer start than its neighbours, because "Cannot reach " alone would not tell a
        // time-out from a refusal.
        QTest::newRow("socket time-out") << int(QAbstractSocket::SocketTimeoutError) << "Socket operation timed out"
                                         << "Cannot reach Samsung TV at this IP: nothing answers there.";
        QTest::newRow("closed by the TV") << int(QAbstractSocket::RemoteHostClosedError)
                                          << "The remote host closed the connection" << "Connection to ";
        // Qt's text says "closed", but the error code decides: the result is a handshake failure
        // and not the "Connection to" sentence for a closed connection.
        QTest::newRow("handshake") << int(QAbstractSocket::SslHandshakeFailedError)
                                   << "The TLS/SSL connection has been closed" << "HandshakeException: TLS handshake failed";
    }
    void qtSocketErrors()
    {
        QFETCH(int, error);
        QFETCH(QString, qtText);
        QFETCH(QString, begins);
        // The address passed in has a secret in its query, so the mapping has to drop it while
        // building the message.
        const RemoteError mapped = remoteSocketError(QAbstractSocket::SocketError(error), qtText,
                                                     QUrl(QStringLiteral("wss://10.0.0.9:8002/api?token=SECRET1")));
        const QString text = friendlyRemoteError(mapped, QStringLiteral("Samsung TV"));
        QVERIFY2(text.startsWith(begins), qPrintable(text));
        // Tested on the error's own message, not just on the friendly sentence, since the message
        // can be read directly.
        QVERIFY(!mapped.message().contains(QLatin1String("SECRET1")));
    }

    // The text of a real refused connection, as Qt words it.
    void refusedLoopbackConnection()
    {
        // The test depends on nothing listening at this port. If something did, the connection
        // would succeed and no error would be counted.
        const quint16 port = kelzo::test::TcpPeer::closedPort();
        QTcpSocket socket;
        QSignalSpy failed(&socket, &QAbstractSocket::errorOccurred);
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The socket works asynchronously, so this runs the event loop until the error arrives or
        // the wait runs out.
        QTRY_COMPARE(failed.size(), 1);
        // No address is passed this time, so the sentence rests on the error code and Qt's text
        // alone.
        const RemoteError mapped = remoteSocketError(socket.error(), socket.errorString());
        QCOMPARE(friendlyRemoteError(mapped, QStringLiteral("LG TV")),
                 QStringLiteral("Cannot reach LG TV at this IP: it refused the connection. Check Wi\u2011Fi / subnet and "
                                "that the TV is on."));
    }

    void pairingAuthFailure_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("refused");
        QTest::newRow("unauthorized") << "ms.channel.unauthorized" << true;
        QTest::newRow("403 forbidden") << "Forbidden" << true;
        QTest::newRow("token and invalid apart") << "token was invalid" << true;
        // "rejected" counts as a refused pairing together with "allow"; the next row shows that it
        // is not enough by itself.
        QTest::newRow("rejected with allow") << "user rejected the allow prompt" << true;
        QTest::newRow("rejected alone") << "request rejected" << false;
        // The code in brackets matters: 0x02 is a refusal, 0x03 with the same words is not.
        QTest::newRow("companion 0x02") << "Companion auth error (0x02)" << true;
        QTest::newRow("companion 0x03") << "Companion auth error (0x03)" << false;
        // "refused" here is about the network. Taking it for a refused pairing would confuse an
        // unreachable TV with one that said no.
        QTest::newRow("refused connection") << "connection refused" << false;
        QTest::newRow("time-out") << "timed out" << false;
    }
    void pairingAuthFailure()
    {
        QFETCH(QString, message);
        QFETCH(bool, refused);
        QCOMPARE(looksLikePairingAuthFailure(RemoteError(RemoteErrorKind::plain, message)), refused);
    }

    void secretsNeverReachTheText_data()
    {
        // The messages avoid the words of the earlier rules, so they reach the last one and the
        // masked text can be compared in full.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The whole query goes, the harmless name included, while the path and the words after the
        // address stay.
        QTest::newRow("address query") << "bad reply from wss://tv:8002/api/v2?name=abc&token=CANARY9 now"
                                       << "bad reply from wss://tv:8002/api/v2 now";
        // The user name and the password are both removed; scheme, host and path stay.
        QTest::newRow("user info") << "failed https://admin:CANARY9@tv/x" << "failed https://tv/x";
        // The sentence around an address keeps its brackets and stops.
        QTest::newRow("address in brackets") << "failed (https://admin:CANARY9@tv:7345)" << "failed (https://tv:7345)";
        // The last full stop belongs to the sentence and must survive, although it directly
        // follows the removed query.
        QTest::newRow("address ends a sentence") << "no reply from wss://tv:8002/api?token=CANARY9. Retry."
                                                 << "no reply from wss://tv:8002/api. Retry.";
        // Here the brackets are part of the path and stay, unlike the closing bracket two rows up,
        // which belongs to the sentence.
        QTest::newRow("bracket of the address") << "failed https://tv/list(1)?token=CANARY9" << "failed https://tv/list(1)";
        // The value is replaced together with its quotes, and masking stops there, so the next
        // member of the object is still shown.
        QTest::newRow("json key") << R"(reply {"client-key":"CANARY9","x":1})" << R"(reply {"client-key":***,"x":1})";
        QTest::newRow("assigned token") << "register failed, token=CANARY9" << "register failed, token=***";
        // The name may be in capitals and followed by a colon and a blank; both are kept in front
        // of the mask.
        QTest::newRow("pin") << "wrong PIN: CANARY9" << "wrong PIN: ***";
        // Masking ends at the blank, so the rest of the sentence stays readable.
        QTest::newRow("password") << "login password=CANARY9 refused" << "login password=*** refused";
    }
    void secretsNeverReachTheText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        const RemoteError error(RemoteErrorKind::plain, message);
        // The secret must be gone from the error itself, before a friendly sentence is made from
        // it.
        QVERIFY(!error.message().contains(QLatin1String("CANARY9")));
        const QString text = friendlyRemoteError(error, QStringLiteral("TV"));
        QCOMPARE(text, shown);
        // The raw text does not pass through a RemoteError here, so friendlyRemoteErrorText() has
        // to mask it by itself. It also removes the leading "Exception: ", which gives the same
        // result as above.
        QCOMPARE(friendlyRemoteErrorText(QStringLiteral("Exception: ") + message, false), shown);
    }
};

// The guiless main creates a QCoreApplication, which supplies the event loop for the socket test
// without needing a display.
QTEST_GUILESS_MAIN(TestRemoteErrorText)
#include "tst_remote_error_text.moc"
