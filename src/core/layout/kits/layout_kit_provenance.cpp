/*
 * Tells the commands a layout holds unchanged from a kit apart from those edited since, and keeps
 * the kit memberships in the layout's metadata. A fingerprint hashes a command's transport fields;
 * the reference set hashes the kit's templates expanded for one address, and classification
 * compares a command's hash, computed at that moment, with the set. The preview counts the effect
 * of a selection from those classes, and a separate walk collects the command ids still in use.
 * Writing a membership is the one operation here that changes a layout.
 */
#include "core/layout/kits/layout_kit_provenance.h"

#include "core/layout/model/macro_step.h"
#include "platform/kelzo_exception.h"

#include <QCryptographicHash>
#include <functional>

namespace kelzo::layout {

QString LayoutKitProvenance::fingerprintCommand(const LayoutCommand &given)
{
    // Taken of the command as a saved layout reads it back (hexadecimal
    // payloads lose their blanks and are upper-cased, say), so that a kit's
    // command still equals its template after the layout was reopened.
    const LayoutCommand command = LayoutCommand::fromJson(given.toJson());
    const auto text = [](const std::optional<QString> &value) { return value ? Json(*value) : Json(); };
    // The command's name, folder and id are not among the hashed fields, so renaming or moving a
    // command does not turn it into a fork. Unset optionals are written as null instead of being
    // skipped, which keeps an unset text distinct from an empty one.
    Json object = Json::object();
    object["protocol"] = protocolName(command.protocol);
    object["port"] = command.port ? Json(*command.port) : Json();
    object["payload"] = command.payload;
    object["payloadString"] = text(command.payloadString);
    object["payloadFormat"] = payloadFormatName(command.payloadFormat);
    object["httpMethod"] = command.httpMethod ? Json(httpMethodName(*command.httpMethod)) : Json();
    object["httpAdvancedRequest"] = text(command.httpAdvancedRequest);
    object["httpHeaders"] = command.httpHeaders ? *command.httpHeaders : Json();
    object["connectionStrategy"] =
        command.connectionStrategy ? Json(connectionStrategyName(*command.connectionStrategy)) : Json();
    object["appendCrlf"] = command.appendCrlf ? Json(*command.appendCrlf) : Json();
    object["udpFrame"] = text(command.udpFrame);
    object["tcpPreset"] = text(command.tcpPreset);
    object["tcpTransportProfile"] = text(command.tcpTransportProfile);
    object["tcpEncoding"] = text(command.tcpEncoding);
    object["parameters"] = command.parameters ? *command.parameters : Json();
    return QString::fromLatin1(QCryptographicHash::hash(toJsonBytes(object), QCryptographicHash::Sha1).toHex());
}

LayoutKitFingerprints LayoutKitProvenance::referenceFingerprints(const LayoutKitDefinition &definition,
                                                                const QString &target)
{
    LayoutKitFingerprints fingerprints;
    // The fixed id does not affect the result, because the id is not hashed.
    for (const LayoutKitCommand &kitCommand : definition.commands)
        fingerprints.insert(kitCommand.id, fingerprintCommand(kitCommand.expand(definition.commandDefaults,
                                                                                QStringLiteral("fp"), target)));
    return fingerprints;
}

void LayoutKitProvenance::writeMembership(LayoutModel &model, const LayoutKitMembership &membership)
{
    model.metadata = metadataWithMembership(model.metadata, membership);
}

// Other metadata keys are carried over, and metadata that is missing or no object starts as a new
// one. With entries a and b, writing a new a gives the new a followed by the old b. The list is
// rebuilt from what readMemberships accepts, so malformed entries disappear at the next write.
Json LayoutKitProvenance::metadataWithMembership(const std::optional<Json> &source, const LayoutKitMembership &membership)
{
    Json metadata = source && source->is_object() ? *source : Json::object();
    QList<LayoutKitMembership> memberships = readMemberships(source);
    bool replaced = false;
    for (LayoutKitMembership &entry : memberships)
        if (entry.kitId == membership.kitId) {
            // Replacing in place keeps the order of the list. The first entry of the kit is the
            // one replaced, and also the one membershipFor returns.
            entry = membership;
            replaced = true;
            break;
        }
    if (!replaced)
        memberships.append(membership);
    Json list = Json::array();
    for (const LayoutKitMembership &entry : std::as_const(memberships))
        list.push_back(entry.toJson());
    metadata[membershipsKey] = list;
    return metadata;
}

QList<LayoutKitMembership> LayoutKitProvenance::readMemberships(const LayoutModel &model)
{
    return readMemberships(model.metadata);
}

// Missing or misshapen metadata reads as no memberships. Elements are judged one by one, so a
// damaged record does not hide the others.
QList<LayoutKitMembership> LayoutKitProvenance::readMemberships(const std::optional<Json> &metadata)
{
    QList<LayoutKitMembership> memberships;
    if (!metadata || !metadata->is_object())
        return memberships;
    const auto it = metadata->find(membershipsKey);
    if (it == metadata->end() || !it->is_array())
        return memberships;
    for (const Json &element : *it) {
        if (!element.is_object())
            continue;
        try {
            LayoutKitMembership membership = LayoutKitMembership::fromJson(element);
            if (!membership.kitId.isEmpty())
                memberships.append(std::move(membership));
        } catch (const KelzoException &) {
            // A stored membership whose version is no number is left out like a malformed one.
        }
    }
    return memberships;
}

std::optional<LayoutKitMembership> LayoutKitProvenance::membershipFor(const LayoutModel &model, const QString &kitId)
{
    for (const LayoutKitMembership &membership : readMemberships(model))
        if (membership.kitId == kitId)
            return membership;
    return std::nullopt;
}

// A command that lacks a kit or template id, or names another kit, is hand-rolled as far as this
// kit is concerned. The command is hashed afresh instead of using the fingerprint stored in it, so
// an edit shows at once. A template id the kit no longer has finds no reference and makes the
// command a fork, which the selection sync does not remove.
LayoutKitCommandRelation LayoutKitProvenance::classify(const LayoutCommand &command, const QString &kitId,
                                                      const LayoutKitFingerprints &fingerprints)
{
    if (!command.layoutKitId || command.layoutKitId->isEmpty() || !command.layoutKitTemplateId
        || command.layoutKitTemplateId->isEmpty() || *command.layoutKitId != kitId)
        return LayoutKitCommandRelation::handRolled;
    const auto it = fingerprints.constFind(*command.layoutKitTemplateId);
    if (it != fingerprints.constEnd() && *it == fingerprintCommand(command))
        return LayoutKitCommandRelation::managed;
    return LayoutKitCommandRelation::forked;
}

// Counts templates, not commands, so two unchanged commands of one template count once. With a and
// b managed, c forked and b, c and d selected, where d is in the kit, it reports one to add (d)
// and one to remove (a). A template with both an unchanged and an edited command counts under
// managed and under forks.
LayoutKitSelectionPreview LayoutKitProvenance::previewDelta(const LayoutKitDefinition &definition,
                                                           const LayoutModel &model,
                                                           const QSet<QString> &selectedTemplateIds,
                                                           const QString &target)
{
    const LayoutKitFingerprints fingerprints = referenceFingerprints(definition, target);
    QSet<QString> managed;
    QSet<QString> forks;
    for (const LayoutCommand &command : model.commands) {
        if (!command.layoutKitTemplateId || command.layoutKitTemplateId->isEmpty())
            continue;
        switch (classify(command, definition.id, fingerprints)) {
        case LayoutKitCommandRelation::managed: managed.insert(*command.layoutKitTemplateId); break;
        case LayoutKitCommandRelation::forked: forks.insert(*command.layoutKitTemplateId); break;
        case LayoutKitCommandRelation::handRolled: break;
        }
    }
    LayoutKitSelectionPreview preview;
    // A forked template is not added again, since the user's edited command already stands for it;
    // ids the kit does not know are passed over.
    for (const QString &templateId : selectedTemplateIds)
        if (!managed.contains(templateId) && !forks.contains(templateId) && definition.findCommand(templateId))
            ++preview.wouldAdd;
    // Whether a control or macro still uses the command is not looked at here, while the sync
    // keeps such a command.
    for (const QString &templateId : std::as_const(managed))
        if (!selectedTemplateIds.contains(templateId))
            ++preview.wouldRemove;
    preview.forks = forks.size();
    preview.managed = managed.size();
    return preview;
}

// The ids are collected as they are found and not checked against the layout's commands, so the
// set may name commands that do not exist. Controls are read through their JSON, so one pass
// serves all kinds of them.
QSet<QString> LayoutKitProvenance::collectReferencedCommandIds(const LayoutModel &model)
{
    QSet<QString> ids;
    const auto add = [&ids](const QString &id) {
        if (!id.isEmpty())
            ids.insert(id);
    };
    const auto textOf = [](const Json &value) {
        return value.is_string() ? QString::fromStdString(value.get<std::string>())
                                 : QString::fromStdString(value.dump());
    };
    for (const PagePtr &page : model.pages)
        for (const ComponentPtr &control : page->components) {
            const Json json = control->toJson();
            for (const char *key : {"commandId", "overrideCommandId"})
                if (const auto it = json.find(key); it != json.end() && !it->is_null())
                    add(textOf(*it));
            if (const auto it = json.find("commandIdsOnEdge"); it != json.end() && it->is_array())
                for (const Json &entry : *it)
                    if (!entry.is_null())
                        add(textOf(entry));
        }
    for (const ButtonGroup &group : model.buttonGroups)
        if (group.sharedCommandId)
            add(*group.sharedCommandId);
    // A std::function because the lambda has to call itself for nested steps, which a plain auto
    // lambda cannot do by its own name.
    std::function<void(const QList<MacroStep> &)> walk = [&](const QList<MacroStep> &steps) {
        for (const MacroStep &step : steps) {
            if (step.commandId)
                add(*step.commandId);
            if (step.bodySteps)
                walk(*step.bodySteps);
        }
    };
    for (const LayoutMacro &macro : model.macros)
        walk(macro.steps);
    return ids;
}

} // namespace kelzo::layout
