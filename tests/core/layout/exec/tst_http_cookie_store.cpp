#include "core/layout/exec/http/http_cookie_store.h"
#include "support/full_disk.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

QByteArray cookieFileBytes(const QString &folder)
{
    QFile file(folder + QStringLiteral("/cookies.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestHttpCookieStore : public QObject
{
    Q_OBJECT
private slots:
    void fullDiskKeepsSavedCookies();
};

// A save that fails leaves the cookies saved before, whole, for the next run.
void TestHttpCookieStore::fullDiskKeepsSavedCookies()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("127_0_0_1_8080"));
    const QUrl url(QStringLiteral("http://127.0.0.1:8080/login"));
    {
        HttpCookieStore store(folder);
        store.storeFromReply(url, {"session=first; Path=/; HttpOnly"});
    }
    const QByteArray saved = cookieFileBytes(folder);
    QVERIFY(saved.contains("session=first"));
    test::LogCapture logs;
    {
        HttpCookieStore store(folder);
        test::FullDisk full;
        QVERIFY(full.ok());
        store.storeFromReply(url, {"session=second; Path=/; HttpOnly", "theme=dark; Path=/"});
    }
    QCOMPARE(cookieFileBytes(folder), saved);
    QVERIFY(logs.contains(QStringLiteral("Failed to save cookies")));
    QVERIFY(!logs.contains(QStringLiteral("first")));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("cookies.txt")});
    HttpCookieStore again(folder);
    QCOMPARE(again.cookieHeaderFor(url), QByteArray("session=first"));
}

QTEST_GUILESS_MAIN(TestHttpCookieStore)
#include "tst_http_cookie_store.moc"
