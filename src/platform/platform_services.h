#pragma once

// The registry of OS-facing services of one application instance. The program
// registers the real forms at start; the library reaches a service only
// through its context's registry, so tests can put their own forms in place.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <typeindex>

namespace kelzo {

class PlatformServices
{
public:
    template <typename Interface>
    void registerService(const QString &key, std::shared_ptr<Interface> service)
    {
        m_services[std::type_index(typeid(Interface))] = Entry{key, std::static_pointer_cast<void>(service)};
        m_order.removeAll(key);
        m_order.append(key);
    }

    // The registered form, or nullptr when the service is missing.
    template <typename Interface>
    Interface *get() const
    {
        auto it = m_services.find(std::type_index(typeid(Interface)));
        return it == m_services.end() ? nullptr : static_cast<Interface *>(it->second.service.get());
    }

    QStringList registrationOrder() const { return m_order; }
    void clear();

private:
    struct Entry {
        QString key;
        std::shared_ptr<void> service;
    };
    std::map<std::type_index, Entry> m_services;
    QStringList m_order;
};

} // namespace kelzo
