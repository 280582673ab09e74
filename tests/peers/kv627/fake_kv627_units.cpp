/*
 * Runs all scripted units in one Python child process and reads back the log file it is told to
 * use. Each unit is passed as a command-line option, start() waits for the child's "ready" line,
 * and requests() parses the log anew on each call, so a test can poll it while the units run.
 * stop() closes the child's stdin and kills it if it doesn't leave in time.
 */
#include "peers/kv627/fake_kv627_units.h"

#include <QFile>

namespace kelzo::test {

FakeKv627Units::~FakeKv627Units()
{
    stop();
}

QString FakeKv627Units::scriptPath()
{
    return qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/tests/peers/kv627/fake_kv627_units.py");
}

bool FakeKv627Units::start(const QList<FakeKv627Unit> &units, const QString &netns)
{
    QStringList args{scriptPath(), QStringLiteral("--log"), m_dir.filePath(QStringLiteral("requests.log"))};
    // One option per unit, its fields joined by commas in the order ip, name, role, group, then
    // flags, for example "ip,Hall,rx,2,silent". A comma inside a name would shift the fields after
    // it.
    for (const FakeKv627Unit &unit : units)
        args << QStringLiteral("--unit")
             << (QStringList{unit.ip, unit.name, unit.role, QString::number(unit.groupId)} + unit.flags).join(QLatin1Char(','));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Both ways leave the script's stdin and stdout connected to m_process, so the "ready" line
    // and stop() work the same inside a namespace.
    if (netns.isEmpty())
        m_process.start(QStringLiteral("python3"), args);
    else
        m_process.start(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), netns, QStringLiteral("python3")} + args);
    // When this or the "ready" check fails, a child that did start keeps running until stop() or
    // the destructor.
    if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(10000))
        return false;
    return m_process.readLine().trimmed() == "ready";
}

void FakeKv627Units::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QList<Json> FakeKv627Units::requests() const
{
    QFile file(m_dir.filePath(QStringLiteral("requests.log")));
    QList<Json> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // A line that is not a complete JSON object, such as one caught half written, is left out;
        // a later call picks it up once it is whole.
        const Json entry = Json::parse(line.toStdString(), nullptr, false);
        if (entry.is_object())
            out.append(entry);
    }
    return out;
}

QList<Json> FakeKv627Units::requests(const QString &channel, const QString &unitIp) const
{
    QList<Json> out;
    // Both conditions must hold, and the order of the log is kept, so the first match is the
    // oldest.
    for (const Json &entry : requests())
        if (jsonText(entry, "channel") == channel && (unitIp.isEmpty() || jsonText(entry, "unit") == unitIp))
            out.append(entry);
    return out;
}

DeviceItem kv627Record(qint64 id)
{
    Json map = {{"id", id},          {"tag", "AV system"},   {"ipaddr", ""},        {"username", ""},
                {"password", ""},    {"modelid", 627},       {"kvId", "627"},       {"kvIdAlt", ""},
                {"displayName", "KV-627"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                {"data", "{}"},      {"layoutData", ""},     {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

} // namespace kelzo::test
