// Which layouts use each local image: references found at any depth of
// stored layout text, the open layout counted in place of its stored one,
// and images only the store holds; the prefetch downloads each address once.
#include "core/data/device_test_records.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_usage.h"
#include "core/layout/model/image_component.h"
#include "peers/http_peer.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// A local reference is the prefix "kv2local:" and a hash of 64 characters. The prefix is nine
// characters long, which is why mid(9) below yields the bare hash that the usage index has as its
// key.
const QString kRefA = QStringLiteral("kv2local:") + QString(64, QLatin1Char('a'));
const QString kRefB = QStringLiteral("kv2local:") + QString(64, QLatin1Char('b'));

QString imageObject(const QString &path, const QString &type = QStringLiteral("image"))
{
    // The source is "online" even when the path is a local reference, so the tests below also show
    // that a reference is told by its address and not by this field. The two-argument arg() fills
    // both places in one pass, so a percent sign in the path is left alone.
    return QStringLiteral(R"({"type":"%1","imagePath":"%2","imageSource":"online"})").arg(type, path);
}

DeviceItem layoutDevice(qint64 id, const QString &name, const QString &layoutData)
{
    DeviceItem d = test::deviceRecord(id, QStringLiteral("tag%1").arg(id), id, QStringLiteral("-2"));
    d.displayName = name;
    d.layoutData = layoutData;
    return d;
}

} // namespace

class TestMediaUsage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void referencesInStoredText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("online");
        // The two blanks before the reference are expected to be trimmed away in the result.
        QTest::newRow("nested in a group") << QStringLiteral(R"({"pages":[{"groups":{"g":[%1]}}]})").arg(imageObject(QStringLiteral("  ") + kRefA))
                                           << QStringList{kRefA} << QStringList{};
        // The same path in an object of another type does not count as an image.
        QTest::newRow("not an image") << QStringLiteral("[%1]").arg(imageObject(kRefA, QStringLiteral("button")))
                                      << QStringList{} << QStringList{};
        // Both places are filled with the same object, and the address is expected twice: the list
        // keeps duplicates, and leaving them out is up to the caller.
        QTest::newRow("online address") << QStringLiteral("[%1,%1]").arg(imageObject(QStringLiteral("https://h/x.png")))
                                        << QStringList{} << QStringList{"https://h/x.png", "https://h/x.png"};
        // Text that cannot be parsed gives two empty lists and no exception.
        QTest::newRow("not JSON") << QStringLiteral("{\"pages\":") << QStringList{} << QStringList{};
    }
    void referencesInStoredText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, local);
        QFETCH(QStringList, online);
        QCOMPARE(localImageRefsFromLayoutData(text), local);
        QCOMPARE(onlineImageUrlsFromLayoutData(text), online);
    }

    void usageIndex()
    {
        test::TestRoot root;
        LayoutImageStore store(root.path());
        // A PNG signature and four more bytes are enough for the store to take it. No layout
        // refers to this picture.
        const QByteArray storedOnly("\x89PNG\r\n\x1a\nonly");
        const QString storedRef = *store.putLocalBytes(storedOnly, "png");
        const QString twoOfA = QStringLiteral("[%1,%1,%2]").arg(imageObject(kRefA), imageObject(kRefB));
        LayoutModel open = LayoutModel::empty();
        auto image = std::make_shared<ImageComponent>(open.ids().next(), kRefB, 0, 0, 1, 1);
        image->imageSource = ImageSource::local;
        open.pages.first()->components.append(image);

        // Device 7 has a name of blanks, uses A twice and B once. Device 8 has A in its stored
        // text, but its open layout has only B. Device 9 has no layout text and adds nothing.
        const QList<DeviceItem> devices{layoutDevice(7, QStringLiteral("  "), twoOfA),
                                        layoutDevice(8, QStringLiteral("Hall"), QStringLiteral("[%1]").arg(imageObject(kRefA))),
                                        layoutDevice(9, QStringLiteral("Blank"), QString())};
        // The 8 says whose layout is open, so that device's stored text is passed over in favour
        // of the model.
        const MediaUsageIndex index = buildLocalMediaUsageIndex(devices, store, 8, &open);
        // A and B come in the order device 7 mentions them, and the hash known only from the store
        // follows the used ones.
        QCOMPARE(index.order, (QStringList{kRefA.mid(9), kRefB.mid(9), storedRef.mid(9)}));
        const MediaAssetUsage &a = index.usage[kRefA.mid(9)];
        QCOMPARE(a.hits.size(), 1); // device 8 is counted from the open layout, which has no A
        QCOMPARE(a.hits[0].deviceName, QStringLiteral("Device 7"));
        // A hit stands for a device, not for a reference: the two uses of A on device 7 are one
        // hit with a total of 2.
        QCOMPARE(a.totalRefCount(), 2);
        QVERIFY(!a.inStore);
        const MediaAssetUsage &b = index.usage[kRefB.mid(9)];
        QCOMPARE(b.hits.size(), 2);
        // The second hit comes from the open layout, yet its name is still taken from the record
        // of device 8.
        QCOMPARE(b.hits[1].deviceName, QStringLiteral("Hall"));
        const MediaAssetUsage &only = index.usage[storedRef.mid(9)];
        QVERIFY(only.inStore && only.hits.isEmpty());

        // An open layout of a device not in the list is "Open layout".
        const MediaUsageIndex unlisted = buildLocalMediaUsageIndex({}, store, std::nullopt, &open);
        QCOMPARE(unlisted.usage[kRefB.mid(9)].hits[0].deviceName, QStringLiteral("Open layout"));
        // With no device to name, the hit has -1 as its id.
        QCOMPARE(unlisted.usage[kRefB.mid(9)].hits[0].deviceId, -1);
    }

    void prefetchDownloadsEachAddressOnce()
    {
        test::TestRoot root;
        LayoutImageStore store(root.path());
        test::HttpPeer peer;
        QVERIFY(peer.listen());
        // The delay of 50 ms gives downloads time to overlap, so a repeated address can come up
        // while its first request is still unanswered.
        peer.setDefaultReply(test::HttpPeerReply::after(50, [] { return test::HttpPeerReply::text(200, "GIF89a--", "image/gif"); }));
        QStringList urls;
        // Six addresses from five pictures: i = 5 gives /p0.gif a second time.
        for (int i = 0; i < 6; ++i)
            urls.append(peer.url(QStringLiteral("/p%1.gif").arg(i % 5)));
        urls.append(peer.url(QStringLiteral("/vector.svg")));
        test::waitTask(prefetchLayoutOnlineImages(store, urls));
        // Seven addresses went in. The repeated one and the SVG account for the two that led to no
        // request.
        QCOMPARE(peer.requests().size(), 5);
        QCOMPARE(store.listEntries().size(), 5);

        // Only the picture named in the text goes: /p0.gif leaves the cache and four entries
        // remain.
        evictLayoutImageCacheForLayoutData(store, QStringLiteral("[%1]").arg(imageObject(urls[0])));
        QCOMPARE(store.listEntries().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestMediaUsage)
#include "tst_media_usage.moc"
