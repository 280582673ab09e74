// The question asked for an incoming sync: its text, and its count-down that
// ends in "expired" when nobody answers.
#include "ui/settings/local_sync_confirm_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;

// Lets an IncomingSyncDecision travel inside a QVariant. The signal spies below keep the argument
// of decided that way, and value<IncomingSyncDecision>() reads it back.
Q_DECLARE_METATYPE(kelzo::IncomingSyncDecision)

namespace {

// Fills just the devices and the sender name; the other payload fields keep their defaults. A
// missing sender (nullopt) and a blank one stay distinct here, so both ways to "Another device"
// can be tested.
SyncRequestPayload payloadOf(const Json &devices, const std::optional<QString> &sender)
{
    SyncRequestPayload payload;
    for (const Json &d : devices)
        payload.devices.append(d);
    payload.senderName = sender;
    return payload;
}

} // namespace

// Each test builds its own dialog and reads it from outside: the label and buttons by object name,
// the answer through the decided signal. No server or page takes part.
class TestLocalSyncConfirmDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QByteArray>("devices");
        QTest::addColumn<QString>("sender"); // "-": none
        // Cast to SyncReceiveOperation in text(): 0 reads "Replace all devices", 1 "Add & update,
        // keep others", 2 "Add new devices only".
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("expected");
        // The tag wins over displayName, and " Rack " loses its outer spaces.
        QTest::newRow("one device, singular") << QByteArray(R"([{"tag":" Rack ","displayName":"KV"}])") << "10.0.0.5" << 1
                                              << "10.0.0.5 is sending 1 device to this device.\n\nOperation: Add & update, keep "
                                                 "others\n\nRack\n\nApply these changes?\n\nExpires in 90s";
        // One device for each fallback: a blank tag gives way to displayName "Desk", a device
        // without names shows its modelid 719, and a tag that is the number 3 is no text, which
        // leaves "?".
        QTest::newRow("names fall back, blank sender")
            << QByteArray(R"([{"tag":"  ","displayName":"Desk"},{"modelid":719},{"tag":3}])") << "  " << 0
            << "Another device is sending 3 devices to this device.\n\nOperation: Replace all devices\n\nDesk, 719, ?\n\n"
               "Apply these changes?\n\nExpires in 90s";
        // Eight names are listed and the rest counted: 10 - 8 gives "+2 more". The first line
        // still tells the full 10.
        QTest::newRow("ten devices, eight named")
            << QByteArray(R"([{"tag":"a"},{"tag":"b"},{"tag":"c"},{"tag":"d"},{"tag":"e"},{"tag":"f"},{"tag":"g"},{"tag":"h"},)"
                          R"({"tag":"i"},{"tag":"j"}])")
            << "-" << 2
            << "Another device is sending 10 devices to this device.\n\nOperation: Add new devices only\n\n"
               "a, b, c, d, e, f, g, h … (+2 more)\n\nApply these changes?\n\nExpires in 90s";
    }
    void text()
    {
        QFETCH(QByteArray, devices);
        QFETCH(QString, sender);
        QFETCH(int, operation);
        QFETCH(QString, expected);
        const SyncRequestPayload payload =
            payloadOf(parseJson(devices), sender == QLatin1String("-") ? std::nullopt : std::optional<QString>(sender));
        // The dialog is not shown here: its text, with the default 90 seconds, is complete once it
        // is constructed.
        LocalSyncConfirmDialog dialog(payload, SyncReceiveOperation(operation), nullptr);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("incomingSyncText"))->text(), expected);
    }

    // Nobody answers: the dialog counts down and resolves "expired" once;
    // a late click changes nothing.
    void expiresWhenNobodyAnswers()
    {
        qRegisterMetaType<IncomingSyncDecision>();
        // 2500 ms start as "3s" because part of a second is rounded up.
        LocalSyncConfirmDialog dialog(payloadOf(parseJson(R"([{"tag":"Rack"}])"), std::nullopt),
                                      SyncReceiveOperation::upsertKeepOthers, nullptr, std::chrono::milliseconds(2500));
        QSignalSpy decided(&dialog, &LocalSyncConfirmDialog::decided);
        dialog.open();
        auto *text = dialog.findChild<QLabel *>(QStringLiteral("incomingSyncText"));
        QVERIFY(text->text().endsWith(QStringLiteral("Expires in 3s")));
        // The time limits here are upper bounds, well above the 2.5 seconds the count-down takes,
        // so a slow machine does not fail the test.
        QTRY_VERIFY_WITH_TIMEOUT(text->text().endsWith(QStringLiteral("Expires in 1s")), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(decided.size(), 1, 5000);
        QCOMPARE(decided.at(0).at(0).value<IncomingSyncDecision>(), IncomingSyncDecision::expired);
        QVERIFY(!dialog.isVisible());
        // The button still exists in the hidden dialog, so the click is a real attempt at a second
        // answer; the count must stay at 1.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("applyButton")), Qt::LeftButton);
        QCOMPARE(decided.size(), 1);
    }

    // Enter and Escape never apply.
    void keysDiscard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("escape") << int(Qt::Key_Escape);
    }
    void keysDiscard()
    {
        QFETCH(int, key);
        qRegisterMetaType<IncomingSyncDecision>();
        LocalSyncConfirmDialog dialog(payloadOf(parseJson(R"([{"tag":"Rack"}])"), std::nullopt), SyncReceiveOperation::replaceAll,
                                      nullptr);
        QSignalSpy decided(&dialog, &LocalSyncConfirmDialog::decided);
        dialog.show();
        // The key is sent once the window is exposed, so that it meets a dialog that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The key goes to the dialog itself, not to one of its buttons. Either key must end in
        // discard, even for an operation that would replace the whole list.
        QTest::keyClick(&dialog, Qt::Key(key));
        QTRY_COMPARE_WITH_TIMEOUT(decided.size(), 1, 5000);
        QCOMPARE(decided.at(0).at(0).value<IncomingSyncDecision>(), IncomingSyncDecision::discard);
    }
};

QTEST_MAIN(TestLocalSyncConfirmDialog)
#include "tst_local_sync_confirm_dialog.moc"
