// The KV-751 source editor: Find TX over a scripted scan answer (encoder
// channels with an address only, sorted by address, duplicates of the
// library skipped), streams added and edited by URL with their password kept
// out of sight, encoders by MAC, and the short URL texts.
#include "core/devices/kv751/source.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/devices/kv751/source_dialogs.h"
#include "ui/devices/kv751/source_editor.h"
#include "ui/devices/kv751/source_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>

using namespace kelzo;
using namespace kelzo::kv751;
using kelzo::ip694::Ip694ScanCandidate;

Q_DECLARE_METATYPE(QList<Ip694ScanCandidate>)

namespace {

Ip694ScanCandidate candidate(const QString &channel, std::optional<QString> address, std::optional<QString> name = {})
{
    Ip694ScanCandidate c;
    c.channelId = channel;
    c.address = std::move(address);
    c.name = std::move(name);
    return c;
}

Ip694Source known()
{
    Ip694Source s;
    s.id = QStringLiteral("tx_known");
    s.label = QStringLiteral("Known");
    s.encoderChannel = QStringLiteral("aa-00-00-00-00-30-00-01");
    s.encoderIp = QStringLiteral("192.168.0.30");
    return s;
}

template <typename T>
T *waitForDialog(QWidget *owner)
{
    T *found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = owner->findChild<T *>()) && found->isVisible(); }, 5000))
        return nullptr;
    return found;
}

void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestKv751SourceEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void findTx_data()
    {
        QTest::addColumn<QList<Ip694ScanCandidate>>("answer");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("addedLabels");

        const QList<Ip694ScanCandidate> mixed{
            candidate(QStringLiteral("AA-00-00-00-00-09-00-01"), QStringLiteral(" 192.168.0.9 "), QStringLiteral("Lobby")),
            candidate(QStringLiteral("aa-00-00-00-00-0a-00-01"), QStringLiteral("192.168.0.10")),
            candidate(QStringLiteral("aa-00-00-00-00-20-00-00"), QStringLiteral("192.168.0.20"), QStringLiteral("Decoder")),
            candidate(QStringLiteral("aa-00-00-00-00-21-00-01"), std::nullopt, QStringLiteral("No address")),
            candidate(QStringLiteral("aa-00-00-00-00-30-00-01"), QStringLiteral("192.168.0.30"), QStringLiteral("Again")),
        };
        QTest::newRow("new encoders added, decoder and addressless left out")
            << mixed << false << QStringList{"192.168.0.10", "192.168.0.30", "192.168.0.9"}
            << QStringLiteral("Added 2 encoder(s)") << QStringList{"TX 10", "Lobby"};
        QTest::newRow("only one already in the library")
            << QList<Ip694ScanCandidate>{mixed.last()} << false << QStringList{"192.168.0.30"}
            << QStringLiteral("Selected encoder already in library") << QStringList{};
        QTest::newRow("nothing found") << QList<Ip694ScanCandidate>{mixed[2], mixed[3]} << false << QStringList{}
                                       << QStringLiteral("No encoders found on the network") << QStringList{};
        QTest::newRow("scan fails") << QList<Ip694ScanCandidate>{} << true << QStringList{}
                                    << QStringLiteral("Find encoders failed: no network card") << QStringList{};
    }

    void findTx()
    {
        QFETCH(QList<Ip694ScanCandidate>, answer);
        QFETCH(bool, fails);
        QFETCH(QStringList, listed);
        QFETCH(QString, notice);
        QFETCH(QStringList, addedLabels);

        QWidget window;
        window.resize(900, 640);
        window.show();
        auto scanner = [answer, fails]() -> QCoro::Task<QList<Ip694ScanCandidate>> {
            if (fails)
                throw std::runtime_error("no network card");
            co_return answer;
        };
        auto *sheet = new SourceEditorSheet({known()}, scanner, &window);
        sheet->show();
        QCoro::Task<> run = sheet->findTx();
        if (!listed.isEmpty()) {
            auto *dialog = waitForDialog<FindTxDialog>(sheet);
            QVERIFY(dialog);
            QStringList shown;
            for (QCheckBox *row : dialog->rows()) {
                QVERIFY(row->isChecked());
                const auto texts = row->parentWidget()->findChildren<QLabel *>();
                shown << texts.last()->text().section(QStringLiteral(" · "), 0, 0);
            }
            QCOMPARE(shown, listed);
            QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
            QVERIFY(!dialog->addButton()->isEnabled());
            QTest::mouseClick(dialog->selectAllButton(), Qt::LeftButton);
            QCOMPARE(dialog->addButton()->text(), QStringLiteral("Add %1").arg(listed.size()));
            if (listed.size() > 1)
                test::saveScreenshot(dialog, QStringLiteral("kv751_find_tx_dialog"));
            QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        }
        test::waitTask(std::move(run));
        QCOMPARE(sheet->notice(), notice);
        QVERIFY(!sheet->scanning());
        QStringList labels;
        for (const Ip694Source &source : sheet->sources().mid(1))
            labels << source.label;
        QCOMPARE(labels, addedLabels);
        if (!addedLabels.isEmpty()) {
            const Ip694Source lobby = sheet->sources().last();
            QCOMPARE(lobby.encoderChannel, QStringLiteral("aa-00-00-00-00-09-00-01"));
            QCOMPARE(lobby.encoderIp, QStringLiteral("192.168.0.9"));
            QCOMPARE(lobby.rtspUrl, QStringLiteral("rtsp://192.168.0.9:554/chn0/main"));
            QVERIFY(lobby.id.startsWith(QStringLiteral("tx_")));
        }
        delete sheet;
    }

    void streamsAndEncodersByHand()
    {
        QWidget window;
        window.resize(900, 640);
        window.show();
        auto *sheet = new SourceEditorSheet({}, {}, &window);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(sheet->emptyState());

        // A stream by URL: its own channel id, its host as label; the password stays out of every text.
        QTest::mouseClick(sheet->emptyState()->findChild<QPushButton *>(QStringLiteral("emptyAddStream")), Qt::LeftButton);
        auto *stream = waitForDialog<StreamSourceDialog>(sheet);
        QVERIFY(stream);
        QTest::keyClicks(stream->urlField(), QStringLiteral("rtsp://admin:s3cret@10.1.1.5:554/live"));
        QTest::mouseClick(stream->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->sources().size(), 1);
        const Ip694Source added = sheet->sources().first();
        QCOMPARE(added.kind, Ip694SourceKind::stream);
        QCOMPARE(added.label, QStringLiteral("10.1.1.5"));
        QVERIFY(added.encoderChannel.startsWith(Ip694Source::streamCidPrefix()));
        QCOMPARE(added.rtspUrl, QStringLiteral("rtsp://admin:s3cret@10.1.1.5:554/live"));
        QTRY_VERIFY(sheet->listedIds() == QStringList{added.id});
        for (const QLabel *label : sheet->findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(QStringLiteral("s3cret")), qPrintable(label->text()));

        // Editing shows the password masked on its own; left alone it is kept, and so is the channel.
        QCoro::Task<> editing = sheet->edit(added);
        stream = waitForDialog<StreamSourceDialog>(sheet);
        QVERIFY(stream);
        QCOMPARE(stream->windowTitle(), QStringLiteral("Edit stream"));
        QCOMPARE(stream->urlField()->text(), QStringLiteral("rtsp://admin@10.1.1.5:554/live"));
        QCOMPARE(stream->passwordField()->echoMode(), QLineEdit::Password);
        QCOMPARE(stream->passwordField()->text(), QStringLiteral("s3cret"));
        retype(stream->labelField(), QStringLiteral("Lobby cam"));
        QTest::mouseClick(stream->saveButton(), Qt::LeftButton);
        test::waitTask(std::move(editing));
        QCOMPARE(sheet->sources().first().label, QStringLiteral("Lobby cam"));
        QCOMPARE(sheet->sources().first().rtspUrl, added.rtspUrl);
        QCOMPARE(sheet->sources().first().encoderChannel, added.encoderChannel);

        // A changed URL gets a fresh channel.
        editing = sheet->edit(sheet->sources().first());
        stream = waitForDialog<StreamSourceDialog>(sheet);
        QVERIFY(stream);
        retype(stream->urlField(), QStringLiteral("rtsp://admin@10.1.1.6/live"));
        QTest::mouseClick(stream->saveButton(), Qt::LeftButton);
        test::waitTask(std::move(editing));
        QCOMPARE(sheet->sources().first().rtspUrl, QStringLiteral("rtsp://admin:s3cret@10.1.1.6/live"));
        QVERIFY(sheet->sources().first().encoderChannel != added.encoderChannel);

        // Encoders by MAC; the same MAC twice is refused.
        for (int round = 0; round < 2; ++round) {
            QCoro::Task<> adding = sheet->addManualTx(std::nullopt);
            auto *txDialog = waitForDialog<TxSourceDialog>(sheet);
            QVERIFY(txDialog);
            QTest::keyClicks(txDialog->ipField(), QStringLiteral("10.0.0.7"));
            QTest::keyClicks(txDialog->macField(), QStringLiteral("AA:BB:CC:DD:EE:FF"));
            QTest::mouseClick(txDialog->saveButton(), Qt::LeftButton);
            test::waitTask(std::move(adding));
        }
        QCOMPARE(sheet->sources().size(), 2);
        QCOMPARE(sheet->sources().last().encoderChannel, QStringLiteral("aa-bb-cc-dd-ee-ff-00-01"));
        QCOMPARE(sheet->sources().last().label, QStringLiteral("TX 7"));
        QCOMPARE(sheet->notice(), QStringLiteral("Encoder channel already in library"));

        // An empty URL is refused and changes nothing.
        QCoro::Task<> empty = sheet->addStream(std::nullopt);
        stream = waitForDialog<StreamSourceDialog>(sheet);
        QVERIFY(stream);
        QTest::mouseClick(stream->saveButton(), Qt::LeftButton);
        test::waitTask(std::move(empty));
        QCOMPARE(sheet->notice(), QStringLiteral("RTSP URL is required"));
        QCOMPARE(sheet->sources().size(), 2);
        test::saveScreenshot(sheet, QStringLiteral("kv751_source_editor"));

        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        QCOMPARE(sheet->result(), sheet->sources());
        delete sheet;
    }

    void shortUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("port, user and query dropped")
            << "rtsp://u:p@192.168.1.10:554/stream?x=1" << "192.168.1.10/stream";
        QTest::newRow("root path") << "rtsp://cam.local/" << "cam.local";
        QTest::newRow("long path") << "rtsp://h/" + QString(29, QChar(u'p')) << "h/" + QString(21, QChar(u'p')) + "…";
        QTest::newRow("no URI, long") << QString(41, QChar(u'x')) << QString(38, QChar(u'x')) + "…";
        QTest::newRow("blank") << "  " << "";
    }

    void shortUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(shortRtsp(url), shown);
    }
};

QTEST_MAIN(TestKv751SourceEditor)
#include "tst_kv751_source_editor.moc"
