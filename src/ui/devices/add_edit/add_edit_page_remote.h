#pragma once

// The add and edit page of a remote-controlled device (TVs, streamers and
// stream decoders): name, address and login, the Wake-on-LAN MAC, the
// decoder channel, finding the device on the LAN beside the form, the setup
// steps of the kind, and the section a kind's folder brings in place of the
// shared find. Nothing is stored before Save.
#include "core/add_edit/record_actions.h"
#include "core/data/device_item.h"
#include "core/data/product_item.h"
#include "core/remotes/discovery/remote_discovered_host.h"
#include "ui/devices/add_edit/kind_add_section_host.h"
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>
#include <memory>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kelzo::discovery {
class RemoteBrandDiscovery;
}

namespace kelzo {

class AppContext;
class FormField;
class KindAddSection;

class AddEditPageRemote : public PageScaffold, public KindAddSectionHost
{
    Q_OBJECT
public:
    using Host = discovery::RemoteDiscoveredHost;

    AddEditPageRemote(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
    ~AddEditPageRemote() override;

    const DeviceItem &record() const { return m_record; }
    EditMode mode() const { return m_mode; }
    discovery::RemoteBrandDiscovery &discovery() { return *m_discovery; }
    const QList<Host> &hosts() const { return m_hosts; }
    bool scanning() const override { return m_scanning; }
    // A find, or something of the kind's section, is running.
    bool findBusy() const;
    QString findError() const { return m_findError.value_or(QString()); }
    QString findStatus() const { return m_findStatus.value_or(QString()); }
    bool userLocked() const { return m_userLocked; }
    // True while the found hosts stand in a column beside the form.
    bool findBesideForm() const { return m_besideForm; }

    FormField *nameField() const { return m_name; }
    FormField *ipField() const { return m_ip; }
    FormField *userField() const { return m_user; }
    FormField *passwordField() const { return m_password; }
    FormField *channelField() const { return m_channel; }
    FormField *macField() const { return m_mac; }
    QCheckBox *wolSwitch() const { return m_wol; }
    QComboBox *modelBox() const { return m_modelBox; }
    QToolButton *ipFindButton() const { return m_ipFind; }
    QPushButton *findButton() const { return m_findButton; }
    // The section the kind's folder brings; nullptr: none.
    KindAddSection *kindSection() const { return m_section; }
    QPushButton *userLockButton() const { return m_userLockButton; }
    QToolButton *deleteButton() const { return m_delete; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *helpButton() const { return m_help; }
    // The rows of the found hosts, in list order.
    QList<QWidget *> hostRows() const;

    // The flows behind the buttons; each ends on its own when the page closes.
    QCoro::Task<> save();
    QCoro::Task<> deleteRecord();
    QCoro::Task<> editUserLock();
    QCoro::Task<> loadSeed() override;
    QCoro::Task<> findOnNetwork() override;
    void applyHost(const Host &host);
    void selectDecoderModel(const QString &kvId);

protected:
    void resizeEvent(QResizeEvent *event) override;

    // What the kind's section is lent.
    ServiceProvider &services() override;
    DeviceItem &editedRecord() override { return m_record; }
    QString addressText() const override;
    QString nameText() const override;
    QString channelText() const override;
    bool hasFoundHosts() const override { return !m_hosts.isEmpty(); }
    std::optional<QString> findErrorText() const override { return m_findError; }
    void fillDecoderRows(QVBoxLayout *rows) override { fillHostRows(rows, true); }
    void refreshFind() override;

private:
    void buildPage();
    void buildFields(QVBoxLayout *form);
    QWidget *buildFindSection();
    QWidget *buildSetupPanel();
    QWidget *buildFooter();
    void refreshKind();
    void refreshLocks();
    void refreshSection();
    void fillHostRows(QVBoxLayout *rows, bool decoderRows);
    QWidget *hostRow(const Host &host, bool decoderRow, QWidget *parent);
    void arrange();
    bool validate();
    void applyFields();
    bool isFindKind() const;
    // The kind keeps a decoder channel.
    bool hasDecoderChannel() const;
    QString kind() const { return m_record.kvId.get(); }
    bool unlocked(const QString &function) const;
    bool isEditedDevice(const Host &host) const;
    void mergeFound(const Host &host);
    // A decoder's login password is kept in the secret store, not the record:
    // shown from there when editing, written there when saved.
    bool keepsLoginInSecretStore() const;
    QCoro::Task<> loadStoredLoginPassword();

    AppContext &m_context;
    const EditMode m_mode;
    const bool m_returnToCaller;
    ProductItem m_product;
    DeviceItem m_record;
    QString m_originalIp;
    bool m_wolEnabled = true;
    std::unique_ptr<discovery::RemoteBrandDiscovery> m_discovery;
    bool m_scanning = false;
    std::optional<QString> m_findError;
    std::optional<QString> m_findStatus;
    QList<Host> m_hosts;
    int m_findGeneration = 0;
    bool m_userLocked = false;
    bool m_busy = false;
    bool m_besideForm = false;
    bool m_arranged = false;
    QString m_channelText;
    // False while the decoder's stored password is not read.
    bool m_storedLoginKnown = true;

    QFrame *m_accent = nullptr;
    QBoxLayout *m_content = nullptr;
    QScrollArea *m_formScroll = nullptr;
    QVBoxLayout *m_formLayout = nullptr;
    QScrollArea *m_sideScroll = nullptr;
    QComboBox *m_modelBox = nullptr;
    FormField *m_name = nullptr;
    FormField *m_ip = nullptr;
    QToolButton *m_ipFind = nullptr;
    QWidget *m_login = nullptr;
    FormField *m_user = nullptr;
    FormField *m_password = nullptr;
    FormField *m_channel = nullptr;
    QWidget *m_wolGroup = nullptr;
    FormField *m_mac = nullptr;
    QCheckBox *m_wol = nullptr;
    QWidget *m_findSection = nullptr;
    QPushButton *m_findButton = nullptr;
    QLabel *m_findStatusLabel = nullptr;
    QLabel *m_findErrorLabel = nullptr;
    QLabel *m_hostsHeading = nullptr;
    QVBoxLayout *m_hostRows = nullptr;
    KindAddSection *m_section = nullptr;
    QWidget *m_setupPanel = nullptr;
    QPushButton *m_userLockButton = nullptr;
    QToolButton *m_delete = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace kelzo
