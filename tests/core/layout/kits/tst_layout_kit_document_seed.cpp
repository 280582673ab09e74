// Seeding a kit into an open layout: the page and every other listener hear
// one change, and the saved layout holds the kit's controls and membership.
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/kits/layout_kit_page_seeding.h"
#include "support/sandbox.h"
#include "support/test_clock_timer.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Gives the layout as JSON text, the form in which a device record holds it. The page id is set to
// "p1" so that the seed request and the checks can name the page.
QString seededStoredLayout()
{
    LayoutModel layout = LayoutModel::empty();
    layout.pages.first()->id = QStringLiteral("p1");
    return jsonEncode(layout.toJson());
}

// Two commands in a single slice, which is where the expected count of two components comes from.
LayoutKitDefinition documentKit()
{
    return LayoutKitDefinition::fromJson(Json::parse(R"({"kelzoLayoutKit": 1, "id": "panel", "title": "Panel",
        "commands": [{"id": "on", "name": "On", "hex": "01"}, {"id": "off", "name": "Off", "hex": "02"}],
        "slices": [{"id": "power", "commandIds": ["on", "off"], "grid": {"columns": 2}}]})"));
}

} // namespace

class TestLayoutKitDocumentSeed : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    // Valid only between init and cleanup; outside them the pointer is null.
    AppContext &context() { return m_sandbox->context(); }

private Q_SLOTS:
    void init()
    {
        // The sandbox comes first because context() reads from it, and the database has to be
        // ready before a test inserts a device.
        m_sandbox = std::make_unique<test::Sandbox>();
        test::waitTask(context().devices().initDatabase());
        context().layouts().setTimer(std::make_unique<test::TestClockTimer>());
    }
    // Destroying the sandbox after a test gives the next one a fresh context.
    void cleanup() { m_sandbox.reset(); }

    void oneChangeAndSaved()
    {
        DeviceItem record = test::deviceRecord(-1, QStringLiteral("Panel"), 0, QStringLiteral("-2"));
        // The layout must be in the record before the insert, since the document is opened from
        // the stored device.
        record.layoutData = seededStoredLayout();
        // The record goes in with -1; the id to work with is the one the insert returns.
        const qint64 id = test::waitTask(context().devices().insertDevices({record})).first().id.get();
        std::shared_ptr<LayoutDocument> document = context().layoutDocuments().open(id);
        // The spy is attached after opening, so it counts just the signals from the seeding on.
        QSignalSpy changes(document.get(), &LayoutDocument::changed);

        LayoutKitSeedRequest request;
        request.asset = QStringLiteral("local://panel");
        request.deviceAddress = QStringLiteral("10.0.0.7");
        request.definition = documentKit();
        request.pageId = QStringLiteral("p1");
        const std::optional<LayoutKitImportOutcome> outcome =
            test::waitTask(seedKitOntoDocument(request, document));
        QCOMPARE(outcome->componentCount, 2);
        // Two components were added, yet listeners hear one signal, not one per component.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(document->layout().getPageById("p1")->components.size(), 2);
        // The save has to finish before the document is let go and opened again, or the checks
        // below would not be about stored data.
        QVERIFY(test::waitTask(document->save()));

        // What the device record now holds reads back with the kit in it.
        document.reset();
        const std::shared_ptr<LayoutDocument> reopened = context().layoutDocuments().open(id);
        QCOMPARE(reopened->layout().getPageById("p1")->components.size(), 2);
        QCOMPARE(reopened->layout().commands.size(), 2);
        // Membership is looked up by the kit's id, not by the asset name used in the request.
        QVERIFY(LayoutKitProvenance::membershipFor(reopened->layout(), "panel"));
    }
};

QTEST_GUILESS_MAIN(TestLayoutKitDocumentSeed)
#include "tst_layout_kit_document_seed.moc"
