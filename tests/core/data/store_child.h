#pragma once

// A second process on the same store, run by re-starting the test program:
//   hold <root> <key hex>   opens the devices box, prints "ready", waits;
//   write <root> <key hex>  writes records 0, 1, 2, ... printing each id once
//                           its write has completed;
//   unwritten <root> -      takes the system lock on both lock files the way a
//                           holder does before it has written its owner, prints
//                           "ready", waits.
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "device_test_records.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>

namespace kelzo::test {

inline Json childRecord(qint64 i)
{
    DeviceItem d = deviceRecord(i, QStringLiteral("Device %1").arg(i), i);
    d.layoutData = QString(2048, QChar(char16_t(u'a' + i % 26)));
    return d.toMap();
}

inline int runStoreChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QByteArray key = QByteArray::fromHex(argv[3]);
    KvStore store;
    store.init(AppPaths(QString::fromLocal8Bit(argv[2])).documents());
    if (mode == QLatin1String("unwritten")) {
        for (const QString &name : {DeviceData::kDevicesBox, DeviceData::kSettingsBox}) {
            const QByteArray path = QFile::encodeName(KvStore::lockFilePath(store.folder(), name));
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                return 2;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    auto box = store.openBox(DeviceData::kDevicesBox, key);
    if (mode == QLatin1String("hold")) {
        store.openBox(DeviceData::kSettingsBox);
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    for (qint64 i = 0;; ++i) {
        box->put(i, childRecord(i));
        std::printf("%lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}

// Starts this test program as a store child and waits for its first line.
inline bool startStoreChild(QProcess &child, const QString &mode, const QString &root, const QByteArray &key)
{
    child.start(QCoreApplication::applicationFilePath(), {mode, root, QString::fromLatin1(key.toHex())});
    return child.waitForStarted() && child.waitForReadyRead(10000);
}

} // namespace kelzo::test

#define STORE_CHILD_MAIN(TestClass)                                                                                   \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        if (argc == 4 && (qstrcmp(argv[1], "hold") == 0 || qstrcmp(argv[1], "write") == 0                    \
                          || qstrcmp(argv[1], "unwritten") == 0))                            \
            return kelzo::test::runStoreChild(argc, argv);                                                             \
        QCoreApplication app(argc, argv);                                                                              \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
