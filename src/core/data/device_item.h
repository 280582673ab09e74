#pragma once

// One entry of the user's device list: what the device store keeps, what the
// home list shows and what sync and the web configuration exchange as a map.
#include "core/common/demo_address.h"
#include "core/common/json.h"
#include "platform/kelzo_exception.h"

#include <QString>
#include <memory>
#include <optional>

namespace kelzo {

// A field that must be assigned before it is read.
template <typename T>
class RequiredField
{
public:
    explicit RequiredField(const char *name) : m_name(name) {}
    RequiredField(const char *name, T initial) : m_value(std::move(initial)), m_name(name) {}
    RequiredField &operator=(T value)
    {
        m_value = std::move(value);
        return *this;
    }
    RequiredField(const RequiredField &) = default;
    RequiredField &operator=(const RequiredField &) = default;
    // Declared, since the copies above would otherwise turn every move of a
    // record into a copy of each of its texts.
    RequiredField(RequiredField &&) noexcept = default;
    RequiredField &operator=(RequiredField &&) noexcept = default;

    bool isSet() const { return m_value.has_value(); }
    const T &get() const
    {
        if (!m_value)
            throw KelzoException(QStringLiteral("DeviceItem field '%1' has not been set").arg(QLatin1String(m_name)));
        return *m_value;
    }
    operator const T &() const { return get(); }
    const T *operator->() const { return &get(); }
    bool operator==(const RequiredField &other) const { return m_value == other.m_value; }

private:
    std::optional<T> m_value;
    const char *m_name;
};

struct DeviceItemRead;

class DeviceItem
{
public:
    DeviceItem() = default;

    RequiredField<qint64> id{"id", -1};
    RequiredField<QString> tag{"tag"};
    RequiredField<QString> ipaddr{"ipaddr"};
    std::optional<QString> username;
    std::optional<QString> password;
    RequiredField<qint64> modelid{"modelid", -1};
    RequiredField<QString> kvId{"kvId"};
    RequiredField<QString> kvIdAlt{"kvIdAlt"};
    RequiredField<QString> displayName{"displayName"};
    RequiredField<QString> modenamelist{"modenamelist"};
    RequiredField<QString> portnamelist{"portnamelist"};
    RequiredField<QString> savemodelist{"savemodelist"};
    RequiredField<QString> data{"data"};
    RequiredField<QString> layoutData{"layoutData"};
    RequiredField<qint64> listorder{"listorder"};

    // The fifteen keys in stored order; throws for an unset field.
    Json toMap() const;
    // Fills every field from a stored or received map (camel-case keys, or the
    // lower-case column names of the earlier database). Throws KelzoException
    // for a missing required key or a value of the wrong type.
    DeviceItem &toItem(const Json &map);
    // A record from a map built by the setup pages.
    static DeviceItem staticToItem(const Json &map);
    static DeviceItem fromMap(const Json &map) { return DeviceItem().toItem(map); }

    // A sample of the shipped demo list: it is never stored, and its id,
    // which is the list's, names no record of the user's. Kept in memory
    // only, never in a map.
    bool demoSample = false;

    bool isDemo() const { return demoSample || (ipaddr.isSet() && ipaddr.get() == kDemoAddress); }

    // This record's map with the keys `changes` gives a value (under any of
    // the names toItem reads) taken from it; the others keep this record's.
    Json mapWith(const Json &changes) const;
    // The fields in which `changed` differs from `base` take changed's value;
    // the port, mode and settings maps and `data` element by element
    // (mergedRecordText).
    void takeChangesOf(const DeviceItem &changed, const DeviceItem &base);
    // This copy after a write of the same record stored `stored`: what it
    // changed since its read and stored does not hold yet stays, every other
    // field takes the stored value, and its read becomes stored's.
    void rebaseOnto(const DeviceItem &stored);

    // What the device store held when this copy was read from it or last
    // written through it: a write stores only the fields changed since, over
    // what the store holds then. Not part of the map, equality or hash.
    std::shared_ptr<const DeviceItemRead> storeRead;

    bool operator==(const DeviceItem &other) const;
    bool operator!=(const DeviceItem &other) const { return !(*this == other); }
};

struct DeviceItemRead {
    DeviceItem record;
    // The device store's count of writes when it was read.
    quint64 storeWrites = 0;
};

size_t qHash(const DeviceItem &item, size_t seed = 0);

// A record's map text (`portnamelist`, `modenamelist`, `savemodelist`,
// `data`, named by `field`) after a writer that read `read` wrote `written`
// while the store held `stored`: when the three hold JSON objects, each key
// the writer changed, at any depth of nested objects, takes its value and
// every other key keeps the stored one (the same key changed by both goes
// to the writer; keys two writers each added under an object that neither
// had read merge the same way); otherwise the written text. An array is one
// value, and so is an object whose keys belong together (a scene, what a
// preset saved, a layout of panes, a key pair, a login): the writer that
// changed it stores it whole. A list that two writers change element by
// element is changed by an edit of the record as stored
// (DeviceData::editDevice).
QString mergedRecordText(const std::string &field, const QString &stored, const QString &written, const QString &read);
// True for the stored keys of those fields.
bool mergesKeyByKey(const std::string &field);

// An address and the login that goes with it (a record's `ipaddr` with its
// user and password, a switch's address with its login), as one writer
// changed them since its read and as the store holds them now: which of
// the two the writer's value takes. Changed together, by the writer or by
// the writer the store holds, they are one value, and a writer that
// changed any of it stores it whole; changed apart, each goes to the writer
// that changed it, so an address changed alone keeps a login changed alone.
struct AddressAndLogin {
    bool address = false;
    bool login = false;
};
AddressAndLogin addressAndLoginTaken(AddressAndLogin writerChanged, AddressAndLogin storedChanged);

// The stored keys, in order.
const QStringList &deviceItemKeys();

} // namespace kelzo
