// The records a provisioning job is made of: port plan entries and the plan
// functions, registry entries, acknowledged bench hosts, IP pools with their
// validation, the switch mutation log, and the date-time form they share.
#include "core/tools/provisioning/acknowledged_bench_host.h"
#include "core/tools/provisioning/device_registry_entry.h"
#include "core/tools/provisioning/ip_pool_config.h"
#include "core/tools/provisioning/port_plan_entry.h"
#include "core/tools/provisioning/provisioning_time.h"
#include "core/tools/provisioning/switch_mutation_log.h"
#include "platform/kelzo_exception.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

// Flattens a plan to its port numbers in plan order, so one QCOMPARE checks membership and order
// together.
QList<int> portsOf(const QList<PortPlanEntry> &plan)
{
    QList<int> out;
    for (const auto &e : plan)
        out << e.port;
    return out;
}

// Collects keys in iteration order. The lists compared with it are not alphabetical ("id",
// "endpointModel", "role"), so those checks also fail if Json sorts its keys instead of keeping
// the order in which toJson adds them.
QStringList keysOf(const Json &object)
{
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

} // namespace

// QtTest runs the private slots, and a slot named X_data supplies the rows for X. The class has no
// members: each slot builds its own values and depends on no other slot having run.
class TestProvisioningJobRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portPlan()
    {
        QVERIFY(PortPlan::defaultPortPlan(0).isEmpty());
        const QList<PortPlanEntry> plan24 = PortPlan::defaultPortPlan(24);
        // A failed QCOMPARE returns from the slot, so checking the size first keeps first() and
        // last() from running on an empty list.
        QCOMPARE(plan24.size(), 24);
        QCOMPARE(plan24.first().port, 1);
        QCOMPARE(plan24.last().port, 24);
        QVERIFY(std::all_of(plan24.cbegin(), plan24.cend(), [](const auto &e) { return e.role == PortPlanRole::skip; }));

        // Entries are indexed from 0 and ports from 1, so plan[2] is port 3 and plan[23] is port
        // 24.
        QList<PortPlanEntry> plan = PortPlan::defaultPortPlan(24);
        plan[2].role = PortPlanRole::encoder;
        plan[23].role = PortPlanRole::decoder;
        // With true the listed ports are dropped and the role does not matter: 24 entries less
        // ports 23 and 24 leave 22, nearly all of them still skip, and the decoder on port 24 is
        // gone.
        const QList<PortPlanEntry> automated = PortPlan::runPortPlanEntries({23, 24}, plan, true);
        QCOMPARE(automated.size(), 22);
        QCOMPARE(automated.last().port, 22);
        // With false the role decides instead. Only the two entries that are not skip remain, and
        // port 24 stays although it is in the list.
        QCOMPARE(portsOf(PortPlan::runPortPlanEntries({23, 24}, plan, false)), (QList<int>{3, 24}));
        // Size and last port together show that the listed ports themselves are missing: 48 less 2
        // is 46, ending at port 46. An empty list removes nothing.
        QCOMPARE(PortPlan::isolationPortsForJob({47, 48}, 48).size(), 46);
        QCOMPARE(PortPlan::isolationPortsForJob({47, 48}, 48).last(), 46);
        QCOMPARE(PortPlan::isolationPortsForJob({}, 8), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    }

    void portPlanEntryJson_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("json");
        QTest::newRow("no label") << QString() << R"({"port":3,"role":"encoder"})";
        // A label of blanks only is left out of the JSON like a missing one, while the next row
        // shows that any other label is written untrimmed.
        QTest::newRow("two blanks") << "  " << R"({"port":3,"role":"encoder"})";
        QTest::newRow("blanks kept") << " Rack 1 " << R"({"port":3,"role":"encoder","installerLabel":" Rack 1 "})";
    }
    void portPlanEntryJson()
    {
        QFETCH(QString, label);
        QFETCH(QString, json);
        // The null QString of the first row stands for an unset label. The two-blanks row is not
        // null, so it reaches toJson as a label that is set but blank.
        PortPlanEntry entry{3, PortPlanRole::encoder, label.isNull() ? std::nullopt : std::optional<QString>(label)};
        QCOMPARE(toJsonText(entry.toJson()), json);
        // The label is not compared, because a blank one is never written and cannot come back
        // from the JSON.
        const PortPlanEntry back = PortPlanEntry::fromJson(entry.toJson());
        QCOMPARE(back.port, 3);
        QCOMPARE(back.role, PortPlanRole::encoder);
        // An unknown role is read as skip and does not throw, unlike the wrong types in
        // wrongTypesThrow.
        QCOMPARE(PortPlanEntry::fromJson(parseJson(R"({"port":4,"role":"router"})")).role, PortPlanRole::skip);
        // The third argument clears the label. In the "no label" row it is already unset, so the
        // other two rows are the ones that prove it.
        QCOMPARE(entry.copyWith(std::nullopt, std::nullopt, true).installerLabel, std::optional<QString>());
        QCOMPARE(entry.copyWith(PortPlanRole::decoder, QStringLiteral("x")).installerLabel.value(), QStringLiteral("x"));
    }

    void wrongTypesThrow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::newRow("plan port text") << "plan" << R"({"port":"3"})";
        QTest::newRow("plan port missing") << "plan" << R"({"role":"encoder"})";
        // A port with a fraction is refused, not cut down to 3.
        QTest::newRow("plan port real") << "plan" << R"({"port":3.5})";
        QTest::newRow("plan label number") << "plan" << R"({"port":3,"installerLabel":5})";
        QTest::newRow("registry id number") << "registry" << R"({"id":5,"port":1})";
        QTest::newRow("registry vlan text") << "registry" << R"({"id":"a","port":1,"vlanBefore":"1"})";
        // A number is the wrong type and throws, whereas unreadable text such as "never" only
        // leaves updatedAt unset, as registryEntry checks.
        QTest::newRow("registry updatedAt number") << "registry" << R"({"id":"a","port":1,"updatedAt":5})";
        QTest::newRow("bench host ip missing") << "bench" << R"({"mac":"aa"})";
        QTest::newRow("pools number") << "pools" << R"({"encoderStart":5})";
        QTest::newRow("pools array") << "pools" << R"([1])";
        QTest::newRow("log entry not object") << "log" << R"({"entries":[1]})";
        QTest::newRow("log action missing") << "log" << R"({"entries":[{"port":1}]})";
        // An empty object has nothing to iterate over, so this throws only if the type of
        // "entries" itself is checked.
        QTest::newRow("log entries object") << "log" << R"({"entries":{}})";
    }
    void wrongTypesThrow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        // Parsed outside the try, so a row whose text is not valid JSON cannot pass as the
        // expected exception.
        const Json map = parseJson(json.toUtf8());
        bool threw = false;
        try {
            // The last else takes whatever kind is left, so a new kind needs its own branch above
            // it.
            if (kind == QLatin1String("plan"))
                PortPlanEntry::fromJson(map);
            else if (kind == QLatin1String("registry"))
                DeviceRegistryEntry::fromJson(map);
            else if (kind == QLatin1String("bench"))
                AcknowledgedBenchHost::fromJson(map);
            else if (kind == QLatin1String("pools"))
                IpPoolConfig::fromJson(&map);
            else
                SwitchMutationLog::fromJson(&map);
        } catch (const KelzoException &) {
            threw = true;
        }
        QVERIFY(threw);
    }

    void registryEntry()
    {
        DeviceRegistryEntry decoder;
        decoder.id = QStringLiteral("r1");
        decoder.endpointModel = EndpointModel::kv605;
        decoder.role = DeviceRole::decoder;
        decoder.port = 7;
        const Json json = decoder.toJson();
        QCOMPARE(keysOf(json), (QStringList{"id", "endpointModel", "role", "port", "defaultMac", "defaultIp",
                                            "assignedMac", "assignedIp", "vlanBefore", "vlanAfter", "encoderIndex",
                                            "multicastGroup", "status", "lastError", "updatedAt"}));
        // Unset optionals are written here as null with their key kept, whereas port plan entries
        // and bench hosts leave the key out.
        QVERIFY(json["encoderIndex"].is_null());
        QVERIFY(json["updatedAt"].is_null());
        QCOMPARE(DeviceRegistryEntry::fromJson(json), decoder);

        const DeviceRegistryEntry failed =
            decoder.copyWith({.status = ProvisioningStatus::failed, .lastError = QStringLiteral("no answer")});
        QCOMPARE(failed.lastError.value(), QStringLiteral("no answer"));
        // copyWith does not carry lastError over: leaving it out of the changes clears it, so a
        // caller that wants to keep the text has to pass it again.
        const DeviceRegistryEntry verified = failed.copyWith({.status = ProvisioningStatus::verified});
        QVERIFY(!verified.lastError);
        QCOMPARE(verified.status, ProvisioningStatus::verified);

        // Well-typed but unknown values fall back instead of throwing: the model to kv627, the
        // status to pending, the date to unset. The missing VLANs both become 1.
        const DeviceRegistryEntry read = DeviceRegistryEntry::fromJson(parseJson(R"({"id":"x","port":2,"endpointModel":"kv999","status":"odd","updatedAt":"never"})"));
        QCOMPARE(read.vlanBefore, 1);
        QCOMPARE(read.vlanAfter, 1);
        QCOMPARE(read.endpointModel, EndpointModel::kv627);
        QCOMPARE(read.status, ProvisioningStatus::pending);
        QVERIFY(!read.updatedAt);
    }

    void benchHost()
    {
        // The time has whole milliseconds because the text form keeps three digits; a finer value
        // would not come back equal.
        const AcknowledgedBenchHost host{QStringLiteral("192.168.1.11"), std::nullopt, DeviceRole::encoder,
                                         QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 123)), std::nullopt};
        QCOMPARE(toJsonText(host.toJson()),
                 QStringLiteral(R"({"ip":"192.168.1.11","role":"encoder","acknowledgedAt":"2025-03-01T14:05:09.123"})"));
        QCOMPARE(AcknowledgedBenchHost::fromJson(host.toJson()), host);
        // An unreadable acknowledgedAt becomes the time of reading, so the clock is taken first as
        // a lower bound.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(AcknowledgedBenchHost::fromJson(parseJson(R"({"ip":"a","acknowledgedAt":"bad"})")).acknowledgedAt >= before);
    }

    void poolValidation_data()
    {
        QTest::addColumn<QString>("es");
        QTest::addColumn<QString>("ee");
        QTest::addColumn<QString>("ds");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("message");
        const QString ds = QStringLiteral("192.168.1.127");
        const QString de = QStringLiteral("192.168.1.253");
        QTest::newRow("valid") << "192.168.1.13" << "192.168.1.126" << ds << de << "";
        QTest::newRow("start after end") << "192.168.1.200" << "192.168.1.13" << ds << de
                                         << QString::fromUtf8("Encoder start must be ≤ encoder end.");
        QTest::newRow("one address") << "10.0.0.1" << "10.0.0.1" << ds << de << "";
        QTest::newRow("numeric order") << "192.168.1.9" << "192.168.1.10" << ds << de << "";
        // All but the first address are invalid, yet the encoder message is expected: the encoder
        // range is checked before the decoder range.
        QTest::newRow("invalid end wins") << "192.168.1.13" << "192.168.1" << "x" << "y"
                                          << "Encoder range must use valid IPv4 addresses.";
        QTest::newRow("invalid decoder") << "192.168.1.13" << "192.168.1.126" << "192.168.1.300" << de
                                         << "Decoder range must use valid IPv4 addresses.";
        QTest::newRow("decoder order") << "192.168.1.13" << "192.168.1.126" << "192.168.1.250" << "192.168.1.249"
                                       << QString::fromUtf8("Decoder start must be ≤ decoder end.");
        // Only eight addresses, but they cross from 192.168.1 to 192.168.2. The boundary counts,
        // not the size, and the message names the /24 of the start address.
        QTest::newRow("spans two /24s") << "192.168.1.250" << "192.168.2.1" << ds << de
                                        << QString::fromUtf8("Encoder pool must stay inside one /24 (192.168.1.1–192.168.1.254)");
        QTest::newRow("holds .0") << "10.0.0.0" << "10.0.0.10" << ds << de
                                  << QString::fromUtf8("Encoder pool must stay inside one /24 (10.0.0.1–10.0.0.254)");
        QTest::newRow("holds .255") << "192.168.1.13" << "192.168.1.126" << "192.168.1.200" << "192.168.1.255"
                                    << QString::fromUtf8("Decoder pool must stay inside one /24 (192.168.1.1–192.168.1.254)");
        // Both ends have an allowed last number and are in order, so only comparing the first
        // three numbers refuses this pool.
        QTest::newRow("sixteen million addresses") << "10.0.0.1" << "10.255.255.254" << ds << de
                                                   << QString::fromUtf8("Encoder pool must stay inside one /24 (10.0.0.1–10.0.0.254)");
        // The pools share .100 to .200 and still pass. Each pool is judged alone, so an empty
        // result does not mean that they are disjoint.
        QTest::newRow("overlapping pools pass") << "192.168.1.13" << "192.168.1.200" << "192.168.1.100" << de << "";
    }
    void poolValidation()
    {
        QFETCH(QString, es);
        QFETCH(QString, ee);
        QFETCH(QString, ds);
        QFETCH(QString, de);
        QFETCH(QString, message);
        const IpPoolConfig pools{es, ee, ds, de};
        QCOMPARE(pools.validate().value_or(QString()), message);
    }

    void poolJson()
    {
        const Json partial = parseJson(R"({"encoderStart":"10.0.0.5"})");
        const IpPoolConfig pools = IpPoolConfig::fromJson(&partial);
        const IpPoolConfig expected{QStringLiteral("10.0.0.5"), QStringLiteral("192.168.80.200"),
                                    QStringLiteral("192.168.81.10"), QStringLiteral("192.168.81.200")};
        QCOMPARE(pools, expected);
        QCOMPARE(IpPoolConfig::fromJson(nullptr), IpPoolConfig{});
        QCOMPARE(keysOf(pools.toJson()), (QStringList{"encoderStart", "encoderEnd", "decoderStart", "decoderEnd"}));
        QCOMPARE(pools.copyWith(std::nullopt, QStringLiteral("10.0.0.9"), std::nullopt, std::nullopt).encoderEnd,
                 QStringLiteral("10.0.0.9"));
    }

    void mutationLog()
    {
        SwitchMutationLog log;
        log.add(QStringLiteral("setPortAccessPvid"), 3, 3803);
        log.add(QStringLiteral("saveToBoot"));
        const Json json = log.toJson();
        QCOMPARE(keysOf(json["entries"][1]), (QStringList{"at", "action", "port", "vlan", "detail"}));
        QVERIFY(json["entries"][1]["port"].is_null());
        const SwitchMutationLog back = SwitchMutationLog::fromJson(&json);
        QCOMPARE(back.entries.size(), 2);
        QCOMPARE(back.entries.first().vlan.value(), 3803);
        // Compared in milliseconds, since that is the precision that survives the text form.
        QCOMPARE(back.entries.first().at.toMSecsSinceEpoch(), log.entries.first().at.toMSecsSinceEpoch());
        QVERIFY(SwitchMutationLog::fromJson(nullptr).entries.isEmpty());
    }

    void dateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("milliseconds") << "2025-03-01T14:05:09.123" << "2025-03-01T14:05:09.123";
        // Digits past the third are lost. This value gives .123 whether cut or rounded, so the row
        // does not settle which.
        QTest::newRow("microseconds") << "2025-03-01T14:05:09.123456" << "2025-03-01T14:05:09.123";
        QTest::newRow("no fraction") << "2025-03-01T14:05:09" << "2025-03-01T14:05:09.000";
        QTest::newRow("not a date") << "yesterday" << "";
    }
    void dateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const auto parsed = ProvisioningTime::fromText(text);
        QCOMPARE(parsed ? ProvisioningTime::toText(*parsed) : QString(), written);
    }
};

QTEST_GUILESS_MAIN(TestProvisioningJobRecords)
#include "tst_provisioning_job_records.moc"
