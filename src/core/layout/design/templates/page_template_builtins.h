#pragma once

// The six page templates built into the application: two video matrices,
// an audio mixer, an IPTV lounge, a meeting room and a four-camera view,
// composed from the chrome builders and presets, with stable ids and no
// command bound. They stand in for missing template files and serve the
// agent tools directly.
#include "core/layout/design/templates/page_template_definition.h"
#include "core/layout/editor/presets/component_preset_result.h"

namespace kelzo::layout {

// prefix + "_" + 0, 1, 2, ... on successive calls.
IdGenerator pageTemplateStableIdFactory(const QString &prefix);

PageTemplateDefinition buildVideoMatrixTemplate();
PageTemplateDefinition buildVideoMatrixCrosspointTemplate();
PageTemplateDefinition buildAudioMatrixTemplate();
PageTemplateDefinition buildIptvTemplate();
PageTemplateDefinition buildMeetingRoomTemplate();
PageTemplateDefinition buildNvrTemplate();

// The six, built afresh on every call, in catalog order.
QList<PageTemplateDefinition> buildBuiltinPageTemplates();
QList<PageTemplateIndexEntry> builtinPageTemplateIndex();

// "source/json/-2_page_templates"
QString pageTemplateDataFolder();

} // namespace kelzo::layout
