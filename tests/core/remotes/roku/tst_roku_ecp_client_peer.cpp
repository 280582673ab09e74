// The Roku ECP client against a fake Roku on loopback: the exact requests of
// key presses, literals, texts and launches, what each status turns into, and
// the readers of the channel list and the device-info record.
#include "core/remotes/remote_error.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/services/http/http_types.h"
#include "peers/roku/fake_roku_ecp.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::roku;
using kelzo::test::failureOf;
using kelzo::test::waitTask;

// Each test drives one RokuEcpClient call through waitTask or failureOf, then compares the outcome
// with what the fake recorded, so both the caller's view and the wire are checked. The fake's
// status fields and its statusFor map choose the answer and must be set before the call. The two
// XML readers are static and are tested on strings alone. Qt Test pairs each function with its
// _data table and runs init and cleanup around every row, so no log or status carries over.
class TestRokuEcpClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeRokuEcp> roku;
    std::unique_ptr<RokuEcpClient> client;

private Q_SLOTS:
    void init()
    {
        roku = std::make_unique<test::FakeRokuEcp>();
        // The fake must be listening before the client is used. On failure QVERIFY returns at once
        // and no client is made for this run.
        QVERIFY(roku->start());
        client = std::make_unique<RokuEcpClient>(roku->address());
    }
    void cleanup()
    {
        // The client goes first so that it never outlives the server it talks to.
        client.reset();
        roku.reset();
    }

    // An empty failure text stands for success, because that is what failureOf gives for a task
    // that ends normally. 404 and 403 come back as state errors that carry the path, while 503 is
    // raised lower down and has no path in its text.
    void keypressStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        QTest::newRow("200 accepted") << 200 << QString();
        QTest::newRow("202 accepted") << 202 << QString();
        QTest::newRow("404 is a state error") << 404 << "Bad state: Roku ECP keypress failed (404) for /keypress/Home";
        QTest::newRow("403 is a state error") << 403 << "Bad state: Roku ECP keypress failed (403) for /keypress/Home";
        QTest::newRow("503 is the HTTP client's error") << 503 << "The server answered with status 503";
    }
    void keypressStatuses()
    {
        QFETCH(int, status);
        QFETCH(QString, failure);
        roku->keypressStatus = status;
        QCOMPARE(failureOf(client->keypressName(QStringLiteral("Home"))), failure);
        // Exactly one entry is expected for every status, so a retry after 503 would fail here.
        QCOMPARE(roku->log(), QStringList{"POST /keypress/Home"});
    }

    // Callers tell a refusal from other failures by the exception itself, so this checks type and
    // kind where the table above checks only texts.
    void statusErrorsKeepTheirKind()
    {
        roku->keypressStatus = 403;
        try {
            waitTask(client->keypressName(QStringLiteral("Home")));
            // Reached only when the call ends without an exception, which would otherwise let the
            // test pass unnoticed.
            QFAIL("no error");
        } catch (const std::exception &e) {
            QVERIFY(isRokuControlRefused(e));
        }
        roku->keypressStatus = 503;
        try {
            waitTask(client->keypressName(QStringLiteral("Home")));
            // Only HttpError is caught below, so an error of another type leaves the function and
            // fails the test.
            QFAIL("no error");
        } catch (const HttpError &e) {
            QCOMPARE(e.kind(), HttpErrorKind::badResponse);
            QVERIFY(!isRokuControlRefused(e));
        }
    }

    // The character becomes part of one path segment. A raw slash, question mark, hash or percent
    // sign would change how the URL is split or decoded, so these are escaped; @, +, & and ~ are
    // legal in a segment and must stay as they are.
    void literalsAreEncodedPerSegment_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("path");
        QTest::newRow("letter") << "q" << "/keypress/Lit_q";
        QTest::newRow("space") << " " << "/keypress/Lit_%20";
        QTest::newRow("at sign stays") << "@" << "/keypress/Lit_@";
        QTest::newRow("slash") << "/" << "/keypress/Lit_%2F";
        QTest::newRow("e acute as UTF-8") << QStringLiteral("\u00e9") << "/keypress/Lit_%C3%A9";
        // U+1F600 takes two UTF-16 units in a QString, yet it must count as one character and go
        // out as its four UTF-8 bytes, F0 9F 98 80.
        QTest::newRow("emoji is one character") << QStringLiteral("\U0001F600") << "/keypress/Lit_%F0%9F%98%80";
        QTest::newRow("question mark") << "?" << "/keypress/Lit_%3F";
        QTest::newRow("hash") << "#" << "/keypress/Lit_%23";
        QTest::newRow("percent") << "%" << "/keypress/Lit_%25";
        QTest::newRow("plus stays") << "+" << "/keypress/Lit_+";
        QTest::newRow("ampersand stays") << "&" << "/keypress/Lit_&";
        QTest::newRow("tilde stays") << "~" << "/keypress/Lit_~";
    }
    void literalsAreEncodedPerSegment()
    {
        QFETCH(QString, character);
        QFETCH(QString, path);
        QCOMPARE(failureOf(client->keypressLiteral(character)), QString());
        QCOMPARE(roku->log(), QStringList{"POST " + path});
    }

    void launchesArePlainPostsWithoutBody()
    {
        QCOMPARE(failureOf(client->launchApp(QStringLiteral("12"))), QString());
        QCOMPARE(roku->log(), QStringList{"POST /launch/12"});
        const test::HttpPeerRequest &request = roku->requests().first();
        QVERIFY(request.body.isEmpty());
        // The caller gives only the address; the client adds port 8060 itself, and the port shows
        // in the Host header.
        QCOMPARE(request.header("Host"), (roku->address() + QStringLiteral(":8060")).toLatin1());
    }

    void refusedBeforeAnyRequest_data()
    {
        // A table row cannot hold a call, so this number picks one in the switch below; 3 falls to
        // the default branch.
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("failure");
        QTest::newRow("two characters") << 0 << "keypressLiteral expects exactly one character";
        QTest::newRow("no character") << 1 << "keypressLiteral expects exactly one character";
        QTest::newRow("empty key name") << 2 << "Unsupported operation: Roku ECP keypress name is empty";
        QTest::newRow("empty app id") << 3 << "Unsupported operation: Roku ECP launch needs a non-empty app id";
    }
    void refusedBeforeAnyRequest()
    {
        QFETCH(int, call);
        QFETCH(QString, failure);
        QString got;
        switch (call) {
        case 0: got = failureOf(client->keypressLiteral(QStringLiteral("ab"))); break;
        case 1: got = failureOf(client->keypressLiteral(QString())); break;
        case 2: got = failureOf(client->keypressName(QString())); break;
        default: got = failureOf(client->launchApp(QString())); break;
        }
        QCOMPARE(got, failure);
        // The same error texts could also be raised after sending, so the zero count is what
        // proves that bad input never reaches the device.
        QCOMPARE(roku->requestCount(), 0);
    }

    // The text has the same form as for key presses but says launch, and the dot in the id stays
    // unescaped.
    void launchFailureNamesThePath()
    {
        roku->launchStatus = 404;
        QCOMPARE(failureOf(client->launchApp(QStringLiteral("tvinput.hdmi1"))),
                 QStringLiteral("Bad state: Roku ECP launch failed (404) for /launch/tvinput.hdmi1"));
    }

    void textsGoOutCharacterByCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sent");
        // Only the start of the command list is compared, so the row with 256 equal requests needs
        // to name just one path.
        QTest::addColumn<QStringList>("firstPaths");
        // Of the five characters a, tab, b, line break and c, three are sent, and the returned
        // count leaves out the dropped ones.
        QTest::newRow("tab and line break dropped")
            << "a\tb\nc" << 3 << QStringList{"/keypress/Lit_a", "/keypress/Lit_b", "/keypress/Lit_c"};
        QTest::newRow("300 characters cut to 256") << QString(300, QLatin1Char('x')) << 256
                                                   << QStringList{"/keypress/Lit_x"};
        // Nothing sendable is not an error: the task ends normally with 0 and makes no request.
        QTest::newRow("control characters only") << QStringLiteral("\u0001\u0002\r\n") << 0 << QStringList();
        QTest::newRow("space and emoji")
            << QStringLiteral(" \U0001F600") << 2 << QStringList{"/keypress/Lit_%20", "/keypress/Lit_%F0%9F%98%80"};
    }
    void textsGoOutCharacterByCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, sent);
        QFETCH(QStringList, firstPaths);
        QCOMPARE(waitTask(client->keypressText(text)), sent);
        const QStringList commands = roku->commands();
        // The returned count must match the requests that really arrived, not the length of the
        // input.
        QCOMPARE(commands.size(), sent);
        QCOMPARE(commands.mid(0, firstPaths.size()), firstPaths);
    }

    // With c refused, a and b have already been typed and are not taken back, while d is never
    // sent. The caller gets the error instead of a count.
    void aFailedCharacterEndsTheText()
    {
        roku->statusFor.insert(QStringLiteral("/keypress/Lit_c"), 404);
        QCOMPARE(failureOf(client->keypressText(QStringLiteral("abcd"))),
                 QStringLiteral("Bad state: Roku ECP keypress failed (404) for /keypress/Lit_c"));
        QCOMPARE(roku->commands(), (QStringList{"/keypress/Lit_a", "/keypress/Lit_b", "/keypress/Lit_c"}));
    }

    // Unlike commands, these calls turn HTTP errors and lost connections into an empty list or
    // false. An empty list therefore does not tell a caller whether the device has no channels or
    // did not answer.
    void queriesNeverFail()
    {
        const QList<RokuApp> apps = waitTask(client->queryApps());
        QCOMPARE(apps.size(), roku->channels.size());
        QCOMPARE(apps.first().id, QStringLiteral("12"));
        QCOMPARE(apps.first().name, QStringLiteral("Netflix"));
        QVERIFY(waitTask(client->ping()));

        roku->appsStatus = 503;
        roku->deviceInfoStatus = 403;
        QVERIFY(waitTask(client->queryApps()).isEmpty());
        QVERIFY(!waitTask(client->ping()));
        // ping reduces the answer to true or false; probeStatus hands on the number, which lets a
        // caller tell 403 from other refusals.
        QCOMPARE(waitTask(client->probeStatus()), 403);
        // The first two entries belong to the successful calls above and show that ping reads the
        // device-info record.
        QCOMPARE(roku->log().mid(0, 2), (QStringList{"GET /query/apps", "GET /query/device-info"}));

        // From here on no status arrives at all, which is a different failure path from the 503
        // and 403 answers before.
        roku->stop();
        QVERIFY(waitTask(client->queryApps()).isEmpty());
        QVERIFY(!waitTask(client->ping()));
    }

    // The base ends in a slash, so an icon address is the base plus the app id, and building it
    // costs no request.
    void iconAddresses()
    {
        const QString base = QStringLiteral("http://") + roku->address() + QStringLiteral(":8060/query/icon/");
        QCOMPARE(rokuIconBaseUrl(*client), base);
        QCOMPARE(client->appIconUrl(QStringLiteral("12")), base + QStringLiteral("12"));
        QCOMPARE(roku->requestCount(), 0);
    }

    void appsXml_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("apps"); // id|name|version|type|subtype, "-" for none
        // An entry needs both an id and a name that is not blank after trimming, so only app 12
        // remains of the three.
        QTest::newRow("unusable entries skipped")
            << "<apps><app id=\"12\" type=\"appl\" version=\"4.1.218\">Netflix</app><app id=\"\">Empty</app>"
               "<app id=\"13\">   </app></apps>"
            << QStringList{"12|Netflix|4.1.218|appl|-"};
        // The pieces " Prime ", "& More", " TV" and " " are joined first and trimmed once at the
        // end, which keeps the inner spaces. The apps element need not be the root.
        QTest::newRow("text, CDATA and nested text joined and trimmed")
            << "<r><apps><app id=\"7\" subtype=\"ndka\"> Prime <![CDATA[& More]]><b> TV</b> </app></apps></r>"
            << QStringList{"7|Prime & More TV|-|-|ndka"};
        QTest::newRow("entities") << "<apps><app id=\"9\">A &amp; E</app></apps>" << QStringList{"9|A & E|-|-|-"};
        QTest::newRow("empty text") << "  \n " << QStringList();
        QTest::newRow("not XML") << "not xml at all" << QStringList();
        // The second app is never closed. The good first entry is dropped too, so a caller gets
        // the whole list or nothing.
        QTest::newRow("broken after a good entry") << "<apps><app id=\"1\">One</app><app id=\"2\">Two</apps>"
                                                   << QStringList();
    }
    void appsXml()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, apps);
        QStringList got;
        for (const RokuApp &app : RokuEcpClient::parseAppsXml(xml))
            got << QStringList{app.id, app.name, app.version.value_or("-"), app.type.value_or("-"),
                               app.subtype.value_or("-")}
                       .join('|');
        QCOMPARE(got, apps);
    }

    void deviceInfoXml_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("expected"); // model|name|serial
        QTest::newRow("user name") << QString::fromUtf8(test::FakeRokuEcp::deviceInfoXml())
                                   << "Roku Ultra|Living Room|X00400ABCDEF";
        // The user device name holds only a space, which counts as empty, so the name falls
        // through to Den. The serial number has no element and stays unset.
        QTest::newRow("fallbacks when the first choices are empty")
            << "<device-info><user-device-name> </user-device-name><friendly-device-name>Den</friendly-device-name>"
               "<friendly-model-name>Roku Express</friendly-model-name></device-info>"
            << "Roku Express|Den|-";
        // Document order decides, not depth: A1 is nested deeper but comes before B2.
        QTest::newRow("first element of a name wins")
            << "<d><x><serial-number>A1</serial-number></x><serial-number>B2</serial-number></d>" << "-|-|A1";
        // Broken input leaves every field unset and raises no error.
        QTest::newRow("not XML") << "<<<" << "-|-|-";
        QTest::newRow("empty") << "" << "-|-|-";
    }
    void deviceInfoXml()
    {
        QFETCH(QString, xml);
        QFETCH(QString, expected);
        const RokuDeviceInfo info = RokuEcpClient::parseDeviceInfoXml(xml);
        QCOMPARE(QStringList({info.model.value_or("-"), info.name.value_or("-"), info.serial.value_or("-")}).join('|'),
                 expected);
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop that the sockets need
// without requiring a display.
QTEST_GUILESS_MAIN(TestRokuEcpClient)
#include "tst_roku_ecp_client_peer.moc"
