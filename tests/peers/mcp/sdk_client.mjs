// Drives the agent endpoint with the official MCP TypeScript SDK client, as
// an agent host would, and prints what it saw as one JSON line. Exits non-zero
// on the first failure.
//   MCP_URL, MCP_USER, MCP_PASSWORD: where and how to log in.
//   LAYOUT_DEVICE (optional): a layout device whose layout holds the command
//     "ping"; its layout is read, grown by a page, exported and pushed to
//     PEER_PORT with PEER_TOKEN, onto the peer's device PEER_DEVICE. Then its
//     commands are added, batch-added, listed, read, patched and deleted,
//     and the command "lights" is sent to COMMAND_PORT on loopback. Last,
//     components are batch-added to the new page (dry run first), patched,
//     nudged against the canvas edge with the overview, and removed with the
//     page's text "note" whose group "notes" empties. Then the whole layout is
//     read, saved as a dry run and for real, its canvas and the new page
//     patched, a variable, macros and a folder written and removed, and the
//     new page deleted. Then the local kit "sdk_kit" is listed, read in both
//     views and imported (previewed, added, replaced, into the library),
//     presets listed and inserted, page templates listed and applied, and
//     refusals checked against the stored layout. Last, devices are added,
//     rebound and deleted, and the layout domain's resources and prompts read.
//     Then button groups: a dropdown grid on one shared command seeded and
//     re-baked, a button group grown, shrunk and removed, refusals that change
//     nothing, and a matrix page composed on ROOM_DEVICE, whose only page is an
//     empty "Page 1". Last, new panels reviewed, verified, fixed and scaled,
//     and the grid's group command inspected, previewed and sent.
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const url = new URL(process.env.MCP_URL);
const login = Buffer.from(`${process.env.MCP_USER}:${process.env.MCP_PASSWORD}`).toString('base64');
const transport = new StreamableHTTPClientTransport(url, {
  requestInit: { headers: { Authorization: `Basic ${login}` } },
});
const client = new Client({ name: 'kelzo-endpoint-test', version: '1.0.0' });

const out = {};
const structured = (result) => result.structuredContent;

await client.connect(transport);
out.server = client.getServerVersion();
out.instructionsFirstLine = (client.getInstructions() ?? '').split('\n')[0];

out.tools = (await client.listTools()).tools.map((t) => ({ name: t.name }));
out.resources = (await client.listResources()).resources.map((r) => r.uri);
out.prompts = (await client.listPrompts()).prompts.length;

const search = structured(await client.callTool({ name: 'mcp_search_tools', arguments: { query: 'sync', limit: 25 } }));
out.searchHits = search.tools.map((t) => t.name);
const described = structured(await client.callTool({ name: 'mcp_describe_tool', arguments: { name: 'sync_send' } }));
out.describedTier = described.tier;
out.describedRequired = described.inputSchema.required;

out.prefs = structured(await client.callTool({ name: 'app_list_prefs', arguments: {} })).prefs;
const set = await client.callTool({
  name: 'mcp_invoke_tool',
  arguments: { name: 'app_set_pref', confirm_tool: 'app_set_pref', arguments: { key: 'home_layout_mode', value: 'grid', execute: true } },
});
out.setPref = structured(set).result;
const got = await client.callTool({
  name: 'mcp_invoke_readonly_tool',
  arguments: { name: 'app_get_pref', arguments: { key: 'home_layout_mode' } },
});
out.gotPref = structured(got).result;
out.webconfig = structured(
  await client.callTool({ name: 'mcp_invoke_readonly_tool', arguments: { name: 'webconfig_status' } }),
).result;
out.syncStatus = structured(
  await client.callTool({ name: 'mcp_invoke_readonly_tool', arguments: { name: 'sync_receive_status' } }),
).result;
out.syncDryRun = structured(
  await client.callTool({
    name: 'mcp_invoke_tool',
    arguments: { name: 'sync_send', confirm_tool: 'sync_send', arguments: { host: '127.0.0.1', port: 9 } },
  }),
).result;
const forbidden = await client.callTool({
  name: 'mcp_invoke_tool',
  arguments: { name: 'app_set_pref', confirm_tool: 'app_set_pref', arguments: { key: 'mcp_port', value: '1', execute: true } },
});
out.forbidden = { isError: forbidden.isError === true, code: structured(forbidden).result?.code };

const domains = await client.readResource({ uri: 'kelzo://domains' });
out.domainsHot = JSON.parse(domains.contents[0].text).hotToolCount;

try {
  await client.callTool({ name: 'sync_send', arguments: {} });
  out.bareExtended = 'accepted';
} catch (error) {
  out.bareExtended = error.code;
}

const layoutDevice = process.env.LAYOUT_DEVICE;
if (layoutDevice) {
  const invoke = async (name, args, readOnly) => {
    const result = await client.callTool(
      readOnly
        ? { name: 'mcp_invoke_readonly_tool', arguments: { name, arguments: args } }
        : { name: 'mcp_invoke_tool', arguments: { name, confirm_tool: name, arguments: args } },
    );
    return { isError: result.isError === true, ...structured(result).result };
  };
  const layout = {};
  const concise = structured(await client.callTool({ name: 'kv2_get_layout', arguments: { device_id: layoutDevice } }));
  layout.concise = { format: concise.response_format, pageCount: concise.pageCount, commands: concise.commands.count };
  const detailed = structured(
    await client.callTool({ name: 'kv2_get_layout', arguments: { device_id: layoutDevice, response_format: 'detailed' } }),
  );
  layout.detailedName = detailed.name;
  const pages = structured(await client.callTool({ name: 'kv2_list_pages', arguments: { device_id: layoutDevice } }));
  layout.pageCount = pages.pageCount;
  const metrics = await invoke('kv2_get_layout_metrics', { device_id: layoutDevice }, true);
  layout.metricsPages = metrics.metrics.length;
  const added = structured(
    await client.callTool({ name: 'kv2_add_page', arguments: { device_id: layoutDevice, name: 'Stage' } }),
  );
  layout.addedPage = added.page_id;
  const stale = await client.callTool({
    name: 'kv2_add_page',
    arguments: { device_id: layoutDevice, name: 'Late', expected_version: added.lastModifiedEpochMs - 1 },
  });
  layout.stale = { isError: stale.isError === true, code: structured(stale)?.code };
  const ran = await invoke('kv2_execute_command', { device_id: layoutDevice, command_id: 'ping' }, false);
  layout.command = { executed: ran.executed, bytesSent: ran.bytesSent, report: ran.report };
  layout.state = await invoke('kv2_get_execution_state', { device_id: layoutDevice }, true);
  const exported = await invoke('kv2_export_layout_portable_file', { device_id: layoutDevice }, true);
  layout.exported = { path: exported.path, byteSize: exported.byteSize, assetCount: exported.assetCount };
  const pushed = await invoke(
    'kv2_push_layout_media_to_peer',
    {
      host: '127.0.0.1',
      port: Number(process.env.PEER_PORT),
      source_device_id: layoutDevice,
      token: process.env.PEER_TOKEN,
      peer_device_id: process.env.PEER_DEVICE,
    },
    false,
  );
  layout.pushed = { isError: pushed.isError, peerStatus: pushed.peer?.status, matchedBy: pushed.peer?.matchedBy, error: pushed.error };
  out.layout = layout;

  const port = Number(process.env.COMMAND_PORT);
  const commands = {};
  const devices = structured(await client.callTool({ name: 'kv2_list_devices', arguments: {} }));
  commands.devices = devices.items.map((d) => ({ id: d.id, surface: d.isKv2LayoutSurface, mode: d.layoutMode }));
  const device = await invoke('kv2_get_device', { device_id: layoutDevice }, true);
  commands.device = { id: device.id, tag: device.tag, ports: device.ports };
  const created = await invoke(
    'kv2_add_command',
    {
      device_id: layoutDevice,
      command: { id: 'lights', name: 'Lights', protocol: 'tcp', target: '127.0.0.1', port, payloadString: 'LIGHTS zq-7731' },
    },
    false,
  );
  commands.added = { isError: created.isError, id: created.addedCommand?.id, type: created.addedCommand?.type };
  const three = [
    { name: 'Volume', protocol: 'tcp', target: '127.0.0.1', port, payloadString: 'VOL {{level}}' },
    { name: 'Mute', protocol: 'udp', target: '127.0.0.1', port: String(port), payloadString: 'MUTE zq-7731' },
    { id: 'scene', name: 'Scene', target: '127.0.0.1', payloadString: 'scene/1' },
  ];
  const batch = async (args) =>
    structured(await client.callTool({ name: 'kv2_batch_add_commands', arguments: { device_id: layoutDevice, commands: three, ...args } }));
  const preview = await batch({ dry_run: true });
  commands.preview = { saved: preview.saved, addedCount: preview.addedCount };
  const batched = await batch({});
  commands.batch = { saved: batched.saved, ids: batched.command_ids, format: batched.response_format, next: batched.next };
  const list = await invoke('kv2_list_commands', { device_id: layoutDevice }, true);
  commands.listed = list.commands.map((c) => c.id);
  const templated = await invoke('kv2_get_command', { device_id: layoutDevice, command_id: batched.command_ids[0] }, true);
  commands.templated = templated.unresolvedPlaceholders;
  const patched = await invoke(
    'kv2_update_command',
    { device_id: layoutDevice, command_id: 'lights', patch: { payloadString: 'LIGHTS zq-7731 ON' } },
    false,
  );
  commands.patched = { synced: patched.payloadSyncedFromString, payload: patched.updatedCommand?.payload };
  const deleted = await invoke('kv2_delete_command', { device_id: layoutDevice, command_id: 'scene' }, false);
  commands.deleted = { removed: deleted.removed, dangling: deleted.danglingReferences?.map((r) => r.componentId) };
  const sent = await invoke('kv2_execute_command', { device_id: layoutDevice, command_id: 'lights' }, false);
  commands.sent = { isError: sent.isError, executed: sent.executed, bytesSent: sent.bytesSent };
  out.commands = commands;

  const stage = layout.addedPage;
  const components = {};
  const batch3 = [
    { page_id: stage, component: { type: 'dropdown', x: 0, y: 0, width: 200, height: 40, options: '1|2|3', title: 'Input' } },
    {
      page_id: stage,
      component: { id: 'lbl', type: 'text', x: 0, y: 60, width: 200, height: 40, textAlign: 'middle', textColor: '#3366CC' },
    },
    { page_id: stage, component: { id: 'go', type: 'button', x: 0, y: 120, width: 100, height: 40, commandId: 'lights' } },
  ];
  const addBatch = async (args) =>
    structured(await client.callTool({ name: 'kv2_batch_add_components', arguments: { device_id: layoutDevice, components: batch3, ...args } }));
  const previewAdd = await addBatch({ dry_run: true });
  components.addPreview = { saved: previewAdd.saved, addedCount: previewAdd.addedCount };
  const addedAll = await addBatch({});
  const dropdown = addedAll.added[0];
  const dropdownId = dropdown.addedComponent.id;
  components.added = {
    saved: addedAll.saved,
    dropdownVariable: dropdown.variableId === dropdownId,
    autoCreated: addedAll.autoCreatedVariableIds,
    dropdownIgnored: (dropdown.ignoredKeys ?? []).map((n) => n.key),
    labelIgnored: (addedAll.added[1].ignoredKeys ?? []).map((n) => n.key),
    labelAlignment: addedAll.added[1].addedComponent.alignment,
  };
  const updated = structured(
    await client.callTool({
      name: 'kv2_batch_update_components',
      arguments: {
        device_id: layoutDevice,
        updates: [
          { component_id: 'go', patch: { x: 40 } },
          { component_id: 'lbl', patch: { style: { elevation: 2 } } },
          { component_id: 'lbl', page_id: stage, patch: { style: { shadow: true } } },
        ],
      },
    }),
  );
  components.updated = { count: updated.count, goX: updated.updated[0].updatedComponent.x, style: updated.updated[2].updatedComponent.style };
  const stagePage = (await invoke('kv2_get_layout', { device_id: layoutDevice, page_id: stage, response_format: 'detailed' }, true));
  const nudged = await invoke(
    'kv2_batch_nudge_components',
    { device_id: layoutDevice, component_ids: ['go'], dx: 100000, page_id: stage, clamp: true, include_overview: true, response_format: 'detailed' },
    false,
  );
  components.nudged = {
    isError: nudged.isError,
    toX: nudged.nudged?.[0]?.to?.x,
    canvasWidth: stagePage.canvasWidth,
    overviewPages: nudged.overview?.pages?.length,
    asciiRows: nudged.overview?.pages?.[0]?.ascii?.length,
    lines: nudged.overview?.pages?.[0]?.components?.length,
  };
  const removeArgs = { device_id: layoutDevice, component_ids: [dropdownId, 'go', 'note'] };
  const removePreview = structured(await client.callTool({ name: 'kv2_batch_remove_components', arguments: removeArgs }));
  components.removePreview = { saved: removePreview.saved, removedCount: removePreview.removedCount };
  const removed = structured(
    await client.callTool({ name: 'kv2_batch_remove_components', arguments: { ...removeArgs, dry_run: false } }),
  );
  components.removed = {
    saved: removed.saved,
    removedCount: removed.removedCount,
    emptyGroups: removed.removedEmptyGroupIds,
    dangling: removed.danglingReferences,
    variables: removed.removedVariableIds?.includes(dropdownId),
  };
  out.components = components;

  const collections = {};
  const writes = [];
  const stamp = (result) => {
    writes.push(result.lastModifiedEpochMs);
    return result;
  };
  const read = structured(
    await client.callTool({ name: 'kv2_get_layout', arguments: { device_id: layoutDevice, response_format: 'detailed' } }),
  );
  const { response_format: _format, localMedia: _media, ...doc } = read;
  doc.name = 'Hall 2';
  const dry = await invoke('kv2_save_layout', { device_id: layoutDevice, layout: doc, dry_run: true }, false);
  collections.dry = { isError: dry.isError, saved: dry.saved, wouldReject: dry.wouldReject, pagesAfter: dry.diff?.counts?.pagesAfter };
  const saved = stamp(
    await invoke('kv2_save_layout', { device_id: layoutDevice, layout: doc, expected_version: doc.lastModifiedEpochMs }, false),
  );
  collections.saved = { isError: saved.isError, saved: saved.saved, pages: saved.pages, newer: saved.lastModifiedEpochMs > doc.lastModifiedEpochMs };
  const canvas = stamp(
    await invoke('kv2_update_layout', { device_id: layoutDevice, patch: { canvas_width: 1180, canvas_height: 820 } }, false),
  );
  collections.canvasSynced = canvas.pagesCanvasSynced;
  const renamed = stamp(await invoke('kv2_update_page', { device_id: layoutDevice, page_id: stage, patch: { name: 'Stage 2' } }, false));
  collections.renamedPage = renamed.page?.name;

  const setVariable = stamp(
    structured(
      await client.callTool({
        name: 'kv2_set_variable',
        arguments: { device_id: layoutDevice, variable: { id: 'mode', name: 'Mode', type: 'number', value: 2 } },
      }),
    ),
  );
  const listedVariables = structured(await client.callTool({ name: 'kv2_list_variables', arguments: { device_id: layoutDevice } }));
  const gotVariable = await invoke('kv2_get_variable', { device_id: layoutDevice, variable_id: 'mode' }, true);
  const deletedVariable = stamp(await invoke('kv2_delete_variable', { device_id: layoutDevice, variable_id: 'mode' }, false));
  collections.variable = {
    replaced: setVariable.replaced,
    liveUpdated: setVariable.liveUpdated,
    listed: listedVariables.variables.some((v) => v.id === 'mode'),
    value: gotVariable.variable?.value,
    deleted: deletedVariable.deletedVariable,
    dangling: deletedVariable.dangling,
  };

  const addedMacro = stamp(
    await invoke('kv2_add_macro', { device_id: layoutDevice, macro: { id: 'warm', name: 'Warm up', steps: [{ commandId: 'ghost' }] } }, false),
  );
  const upserted = stamp(
    await invoke('kv2_batch_upsert_macros', { device_id: layoutDevice, macros: [{ id: 'warm', name: 'Warm' }, { name: 'Cool', trigger: 'timer' }] }, false),
  );
  const patchedMacro = stamp(
    await invoke('kv2_update_macro', { device_id: layoutDevice, macro_id: 'warm', patch: { id: 'other', name: 'Warmer' } }, false),
  );
  const deletedMacro = stamp(await invoke('kv2_delete_macro', { device_id: layoutDevice, macro_id: 'warm' }, false));
  collections.macros = {
    added: addedMacro.addedMacro?.id,
    danglingCommands: addedMacro.danglingCommands,
    actions: upserted.macros?.map((m) => m.action),
    updated: patchedMacro.updatedMacro,
    deleted: deletedMacro.deletedMacro,
  };

  const folder = stamp(await invoke('kv2_add_command_folder', { device_id: layoutDevice, name: 'Scenes', id: 'scenes' }, false));
  const deletedFolder = stamp(await invoke('kv2_delete_command_folder', { device_id: layoutDevice, folder_id: 'scenes' }, false));
  collections.folder = { added: folder.addedFolder?.id, deleted: deletedFolder.deletedFolder };

  const deletedPage = stamp(await invoke('kv2_delete_page', { device_id: layoutDevice, page_id: stage }, false));
  collections.deletedPage = {
    name: deletedPage.deletedPage?.name,
    danglingLights: deletedPage.dangling?.commands?.includes('lights'),
    danglingMacros: deletedPage.dangling?.macros?.length,
  };
  collections.writes = writes.length;
  collections.eachNewer = writes.every((w, i) => i === 0 || w > writes[i - 1]);
  out.collections = collections;

  // Kits, presets and page templates; every refusal leaves the stored layout
  // (its full text and lastModifiedEpochMs) as it was.
  {
    const agent = {};
    const direct = async (name, args) => {
      const result = await client.callTool({ name, arguments: args });
      return { isError: result.isError === true, ...structured(result) };
    };
    const snapshot = async () => {
      const d = structured(
        await client.callTool({ name: 'kv2_get_layout', arguments: { device_id: layoutDevice, response_format: 'detailed' } }),
      );
      return { text: JSON.stringify(d), epoch: d.lastModifiedEpochMs };
    };
    const pagesNow = async () =>
      structured(await client.callTool({ name: 'kv2_list_pages', arguments: { device_id: layoutDevice } })).pages;
    const refusals = {};
    const refused = async (label, name, args) => {
      const before = await snapshot();
      const result = await direct(name, args);
      const after = await snapshot();
      refusals[label] = { isError: result.isError, code: result.code ?? null, unchanged: before.text === after.text && before.epoch === after.epoch };
    };
    const kitPage = (await pagesNow())[0].id;
    const kits = await direct('kv2_list_layout_kits', {});
    agent.kits = kits.kits.map((k) => k.id);
    const catalogView = await invoke('kv2_get_layout_kit', { kit_id: 'sdk_kit' }, true);
    const apiView = await invoke('kv2_get_layout_kit', { kit_id: 'sdk_kit', view: 'api' }, true);
    agent.views = { catalogSlices: catalogView.slices?.length, apiView: apiView.view, apiCommands: apiView.commandCount };
    const beforePreview = await snapshot();
    const preview = await direct('kv2_import_layout_kit', { device_id: layoutDevice, kit_id: 'sdk_kit', page_id: kitPage });
    agent.preview = {
      dryRun: preview.dry_run,
      complete: preview.kitImportComplete,
      unchanged: (await snapshot()).text === beforePreview.text,
    };
    const controls = async () => (await pagesNow()).find((p) => p.id === kitPage).componentCount;
    const startCount = await controls();
    const added = await direct('kv2_import_layout_kit', { device_id: layoutDevice, kit_id: 'sdk_kit', page_id: kitPage, dry_run: false });
    const afterAdd = await controls();
    const replaced = await direct('kv2_import_layout_kit', {
      device_id: layoutDevice, kit_id: 'sdk_kit', page_id: kitPage, dry_run: false, place_mode: 'replace',
    });
    agent.imports = {
      added: added.componentCount,
      grew: afterAdd - startCount,
      replacedPlaceMode: replaced.place_mode,
      sameAfterReplace: (await controls()) === afterAdd,
      complete: replaced.kitImportComplete,
    };
    await direct('kv2_import_layout_kit', {
      device_id: layoutDevice, kit_id: 'sdk_kit', page_id: 'none', destination: 'libraryOnly', dry_run: false,
    });
    const memberships = JSON.parse((await snapshot()).text).metadata?.layoutKitMemberships ?? [];
    agent.membership = memberships.map((m) => m.kitId);
    const stale = (await snapshot()).epoch - 1;
    await refused('importStale', 'kv2_import_layout_kit', {
      device_id: layoutDevice, kit_id: 'sdk_kit', page_id: kitPage, dry_run: false, expected_version: stale,
    });
    await refused('importModeFull', 'kv2_import_layout_kit', { device_id: layoutDevice, kit_id: 'sdk_kit', page_id: kitPage, mode: 'Full' });
    await refused('importSlicesWithoutCustom', 'kv2_import_layout_kit', {
      device_id: layoutDevice, kit_id: 'sdk_kit', page_id: kitPage, slice_ids: ['keys'],
    });

    const presets = await direct('kv2_list_component_presets', {});
    agent.presets = presets.presets.map((p) => p.id);
    const presetBefore = await snapshot();
    const presetPreview = await direct('kv2_insert_component_preset', { device_id: layoutDevice, page_id: kitPage, preset_id: 'dpad5' });
    agent.presetPreview = {
      dryRun: presetPreview.dry_run,
      next: presetPreview.next,
      unchanged: (await snapshot()).text === presetBefore.text,
    };
    const presetSaved = await direct('kv2_insert_component_preset', {
      device_id: layoutDevice, page_id: kitPage, preset_id: 'dpad5', dry_run: false, shared_command_id: 'ping', origin_y: 600,
    });
    agent.presetSaved = { saved: presetSaved.saved, note: presetSaved.note ?? null, sharedCommandId: presetSaved.sharedCommandId };
    await refused('presetHugeRows', 'kv2_insert_component_preset', {
      device_id: layoutDevice, page_id: kitPage, preset_id: 'matrix', rows: 4294967296, columns: 2, dry_run: false,
    });
    await refused('presetDryRunText', 'kv2_insert_component_preset', {
      device_id: layoutDevice, page_id: kitPage, preset_id: 'dpad5', dry_run: 'false',
    });
    await refused('presetUnknown', 'kv2_insert_component_preset', { device_id: layoutDevice, page_id: kitPage, preset_id: 'nope', dry_run: false });

    const templates = await direct('kv2_list_page_templates', {});
    agent.templates = templates.count;
    const blank = await direct('kv2_apply_page_template', { device_id: layoutDevice, kind: 'blank', name: 'SDK blank' });
    const shape = await direct('kv2_apply_page_template', {
      device_id: layoutDevice, kind: 'shape', template_id: 'video_matrix_ipad_air', target: 'pageId', page_id: blank.page_id,
    });
    const kitSeed = await direct('kv2_apply_page_template', { device_id: layoutDevice, kind: 'kit', kit_id: 'sdk_kit' });
    const matrix = await direct('kv2_apply_page_template', { device_id: layoutDevice, kind: 'matrix' });
    agent.apply = {
      blank: { isError: blank.isError, createdPage: blank.createdPage },
      shape: { isError: shape.isError, page: shape.page_id === blank.page_id, groups: shape.groupCount > 0 },
      kit: { isError: kitSeed.isError, saved: kitSeed.saved, components: kitSeed.componentCount },
      matrix: { isError: matrix.isError, createdPage: matrix.createdPage, components: matrix.componentCount },
    };
    await refused('applyKitBroken', 'kv2_apply_page_template', { device_id: layoutDevice, kind: 'kit', kit_id: 'sdk_broken_kit' });
    await refused('applyKitFails', 'kv2_apply_page_template', { device_id: layoutDevice, kind: 'kit', kit_id: 'sdk_kit', mode: 'full' });
    await refused('applyBlankVerbose', 'kv2_apply_page_template', { device_id: layoutDevice, kind: 'blank', response_format: 'verbose' });
    await refused('applyMatrixNewPage', 'kv2_apply_page_template', { device_id: layoutDevice, kind: 'matrix', target: 'newPage' });
    await refused('applyUnknownTemplate', 'kv2_apply_page_template', { device_id: layoutDevice, kind: 'shape', template_id: 'NVR_IPAD_AIR' });
    agent.refusals = refusals;
    out.agent = agent;
  }

  const catalog = {};
  const listDevices = async () =>
    structured(await client.callTool({ name: 'kv2_list_devices', arguments: {} })).items.map((d) => ({
      id: d.id,
      kvId: d.kvId,
      surface: d.isKv2LayoutSurface,
    }));
  const products = await invoke('kv2_list_products', {}, true);
  catalog.products = { count: products.items.length, layout: products.items.find((p) => p.kvId === '-2')?.layoutMode };
  const panel = await invoke('kv2_add_device', { product_kv_id: '-2', name: 'SDK panel', ip: '127.0.0.1' }, false);
  catalog.panel = { isError: panel.isError, warning: panel.warning ?? null, surface: panel.device?.isKv2LayoutSurface };
  catalog.afterPanel = await listDevices();
  const premade = await invoke('kv2_add_device', { product_kv_id: '633', name: 'SDK rack', ip: '127.0.0.2' }, false);
  const rackId = premade.device?.id;
  catalog.premade = { mode: premade.layoutMode, warned: typeof premade.warning === 'string' };
  catalog.afterPremade = await listDevices();
  const rebound = await invoke('kv2_update_device', { device_id: rackId, patch: { product_kv_id: '-2' } }, false);
  catalog.rebound = { mode: rebound.layoutMode, hint: rebound.hint };
  catalog.afterRebind = await listDevices();
  const removedDevice = await invoke('kv2_delete_device', { device_id: rackId }, false);
  catalog.removed = removedDevice.deleted;
  catalog.afterDelete = await listDevices();
  const badAddress = await invoke('kv2_add_device', { product_kv_id: '-2', name: 'Bad', ip: '10.0.0.1; x' }, false);
  catalog.badAddress = badAddress.isError;
  catalog.afterRefusal = (await listDevices()).length;
  out.catalog = catalog;

  // Button groups: a 4 × 4 dropdown grid on one templated command and one
  // variable, seeded and re-baked; a button group grown, shrunk and removed;
  // refusals that leave the layout as it was; a composed matrix page.
  const groups = {};
  const detailedLayout = async (id) =>
    JSON.stringify(structured(await client.callTool({ name: 'kv2_get_layout', arguments: { device_id: id, response_format: 'detailed' } })));
  const sorted = (map) => JSON.stringify(Object.keys(map ?? {}).sort().map((k) => [k, map[k]]));
  const mainPage = JSON.parse(await detailedLayout(layoutDevice)).pages[0].id;
  const route = structured(
    await client.callTool({
      name: 'kv2_batch_add_commands',
      arguments: {
        device_id: layoutDevice,
        commands: [{ name: 'Route', protocol: 'tcp', target: '127.0.0.1', port, payloadString: 'OUT{{index}}={{selectedValue}}' }],
      },
    }),
  );
  const gridArgs = {
    device_id: layoutDevice,
    page_id: mainPage,
    rows: 4,
    columns: 4,
    options: ['1', '2', '3'],
    options_display_labels: ['One', 'Two', 'Three'],
    shared_command_id: route.command_ids[0],
    shared_variable_id: 'route_sel',
    origin_y: 200,
  };
  const gridPreview = structured(await client.callTool({ name: 'kv2_create_component_grid', arguments: { ...gridArgs, dry_run: true } }));
  const grid = structured(await client.callTool({ name: 'kv2_create_component_grid', arguments: gridArgs }));
  groups.grid = { preview: gridPreview.saved, saved: grid.saved, count: grid.componentCount, warning: grid.warning ?? null };
  const seeded = structured(
    await client.callTool({ name: 'kv2_seed_dropdown_selection', arguments: { device_id: layoutDevice, group_id: grid.group_id, option_index: 1 } }),
  );
  groups.seeded = { count: seeded.seededCount, variable: seeded.seeded?.[0]?.variableId, option: seeded.seeded?.[0]?.option };
  const baked = async () => {
    const got = await invoke('kv2_get_group', { device_id: layoutDevice, group_id: grid.group_id }, true);
    return {
      members: got.members?.length,
      match: got.members?.every((m) => m.indexValuesMatch === true && sorted(m.bakedIndexValues) === sorted(m.computedIndexValues)),
      lastRow: got.members?.[15]?.rowIndex,
    };
  };
  groups.baked = await baked();
  const regrid = structured(
    await client.callTool({ name: 'kv2_update_group', arguments: { device_id: layoutDevice, group_id: grid.group_id, patch: { gridColumns: 2 } } }),
  );
  groups.rebaked = { columns: regrid.updatedGroup?.gridColumns, ...(await baked()) };

  await client.callTool({
    name: 'kv2_batch_add_components',
    arguments: {
      device_id: layoutDevice,
      components: ['sb1', 'sb2', 'sb3'].map((id, i) => ({
        page_id: mainPage,
        component: { id, type: 'button', text: id, x: 1200 + i * 110, y: 20, width: 100, height: 40 },
      })),
    },
  });
  const made = await invoke('kv2_add_group', { device_id: layoutDevice, group: { name: 'Scenes', componentIds: ['sb1', 'sb2'] } }, false);
  const grown = await invoke('kv2_add_component_to_group', { device_id: layoutDevice, group_id: made.group_id, component_id: 'sb3' }, false);
  const shrunk = await invoke('kv2_remove_component_from_group', { device_id: layoutDevice, component_id: 'sb1' }, false);
  const after = await invoke('kv2_get_group', { device_id: layoutDevice, group_id: made.group_id }, true);
  const removedGroup = await invoke('kv2_remove_group', { device_id: layoutDevice, group_id: made.group_id }, false);
  groups.buttons = {
    made: made.isError === false && made.group?.childType,
    grown: grown.groupIndexValues,
    shrunk: shrunk.removed_from_group_id === made.group_id,
    members: after.members?.map((m) => [m.componentId, m.linearIndex]),
    removed: removedGroup.removedComponentCount,
  };

  const rack2 = await invoke('kv2_add_device', { product_kv_id: '633', name: 'SDK rack 2', ip: '127.0.0.3' }, false);
  const rack2Id = rack2.device?.id;
  // Stored, so that two reads of it are alike.
  await client.callTool({ name: 'kv2_add_page', arguments: { device_id: rack2Id, name: 'Rack', force: true } });
  const refusals = [
    ['kv2_create_component_grid', { ...gridArgs, response_format: 'verbose' }],
    ['kv2_create_component_grid', { ...gridArgs, rows: 257, columns: 1 }],
    ['kv2_create_component_grid', { ...gridArgs, rows: 4294967296, columns: 2 }],
    ['kv2_create_component_grid', { ...gridArgs, dry_run: 'true' }],
    ['kv2_add_group', { device_id: layoutDevice, group: { name: 'D', componentIds: grid.componentIds, childType: 'dropdown' } }],
    ['kv2_compose_matrix_page', { device_id: layoutDevice, port: 70000 }],
    ['kv2_compose_matrix_page', { device_id: layoutDevice, response_format: 'verbose' }],
    ['kv2_create_component_grid', { ...gridArgs, expected_version: 1 }],
    ['kv2_compose_matrix_page', { device_id: rack2Id }],
  ];
  groups.refusals = [];
  for (const [name, args] of refusals) {
    const device = args.device_id;
    const beforeText = await detailedLayout(device);
    const result = await invoke(name, args, false);
    groups.refusals.push([result.isError, result.code ?? null, (await detailedLayout(device)) === beforeText]);
  }
  await invoke('kv2_delete_device', { device_id: rack2Id }, false);

  const composed = structured(await client.callTool({ name: 'kv2_compose_matrix_page', arguments: { device_id: process.env.ROOM_DEVICE } }));
  groups.composed = {
    ok: composed.verify?.ok,
    chrome: composed.chromeCount,
    next: composed.next,
    group: composed.group_id,
    first: composed.first_component_id,
  };
  out.groups = groups;

  const reference = {};
  reference.resources = (await client.listResources()).resources.map((r) => r.uri);
  const texts = {};
  for (const uri of reference.resources) texts[uri] = (await client.readResource({ uri })).contents[0].text;
  reference.readAll = Object.values(texts).every((t) => typeof t === 'string' && t.length > 0);
  reference.designStable = (await client.readResource({ uri: 'kelzo://kv2/design' })).contents[0].text === texts['kelzo://kv2/design'];
  reference.fieldsStable =
    (await client.readResource({ uri: 'kelzo://kv2/layout-fields' })).contents[0].text === texts['kelzo://kv2/layout-fields'];
  reference.design = texts['kelzo://kv2/design'];
  reference.playbookHasPassword = texts['kelzo://kv2/agent-playbook'].includes(process.env.MCP_PASSWORD);
  const prompts = (await client.listPrompts()).prompts;
  reference.prompts = prompts.map((p) => p.name);
  const optional = {
    kv2_page_shape: { device_id: layoutDevice, template_id: 'nvr_ipad_air' },
    kv2_matrix_dropdown: { device_id: layoutDevice, rows: '3', columns: '2', options: ' in1 , in2,, in3 ' },
    kv2_button_grid_radio: { device_id: layoutDevice, rows: '3', columns: '3' },
    kv2_insert_preset: { device_id: layoutDevice, preset_id: 'transport' },
    kv2_import_kit: { device_id: layoutDevice, kit_id: 'demo' },
    kv2_fix_and_verify: { device_id: layoutDevice },
  };
  reference.got = [];
  for (const p of prompts) {
    const required = Object.fromEntries(p.arguments.filter((a) => a.required).map((a) => [a.name, layoutDevice]));
    const bare = await client.getPrompt({ name: p.name, arguments: required });
    const full = await client.getPrompt({ name: p.name, arguments: optional[p.name] });
    reference.got.push([bare.messages.length, full.messages.length, full.messages[0].content.text.includes(layoutDevice)]);
  }
  const matrix = await client.getPrompt({ name: 'kv2_matrix_dropdown', arguments: optional.kv2_matrix_dropdown });
  reference.matrixLabels = matrix.messages[0].content.text.match(/"options_display_labels": (\[[^\]]*\])/)?.[1];
  try {
    await client.getPrompt({ name: 'kv2_fix_and_verify', arguments: {} });
    reference.missingDevice = 'accepted';
  } catch (error) {
    reference.missingDevice = error.code;
  }
  out.reference = reference;

  // The done-check loop on a new panel holding a broken control and a button
  // bound to a missing command; design targets and scaling one page of a
  // second panel; the grid's group command previewed, then sent.
  const checks = {};
  const snapshotOf = async (id) => {
    const text = await detailedLayout(id);
    return { text, epoch: JSON.parse(text).lastModifiedEpochMs };
  };
  const addPanel = async (name, kvId) => (await invoke('kv2_add_device', { product_kv_id: kvId, name, ip: '127.0.0.1' }, false)).device?.id;
  const storeLayout = async (id, pages, extra) => {
    const doc = { ...JSON.parse(await detailedLayout(id)), pages, ...extra };
    for (const key of ['hasLayout', 'bootstrap', 'response_format', 'localMedia']) delete doc[key];
    return invoke('kv2_save_layout', { device_id: id, layout: doc, allow_broken_controls: true, force: true }, false);
  };
  const button = (id, x, extra) => ({ id, type: 'button', text: id, x, y: 100, width: 200, height: 100, ...extra });
  const reviewDevice = await addPanel('SDK review', '-2');
  const reviewPages = [{ id: 'p1', name: 'Main', canvasWidth: 1920, canvasHeight: 1080, components: [
    { id: 'x1', type: 'placeholder', x: 600, y: 400, width: 200, height: 100, placeholderOriginalType: 'gauge',
      placeholderParseError: 'unknown kind', placeholderRaw: { id: 'x1', type: 'gauge' } },
    button('b1', 100, { commandId: 'ghost' }), button('b2', 400)] }];
  checks.stored = (await storeLayout(reviewDevice, reviewPages, {})).isError;
  const reviewed = await invoke('kv2_review_layout', { device_id: reviewDevice }, true);
  checks.review = { broken: reviewed.summary?.brokenControlCount, missing: reviewed.summary?.byRule?.missingCommand,
    integrity: reviewed.summary?.hasIntegrityIssues };
  const verified = structured(await client.callTool({ name: 'kv2_verify_layout', arguments: { device_id: reviewDevice } }));
  checks.verify = { ok: verified.ok, counts: verified.counts };
  const beforeFix = await snapshotOf(reviewDevice);
  const staleFix = await invoke('kv2_apply_review_fixes', { device_id: reviewDevice, dry_run: false, expected_version: beforeFix.epoch - 1 }, false);
  checks.stale = { code: staleFix.code ?? null, unchanged: (await snapshotOf(reviewDevice)).text === beforeFix.text };
  const fixPreview = structured(await client.callTool({ name: 'kv2_apply_review_fixes', arguments: { device_id: reviewDevice } }));
  checks.fixPreview = { saved: fixPreview.saved, planned: fixPreview.plannedCount, hasApplied: 'applied' in fixPreview,
    unchanged: (await snapshotOf(reviewDevice)).text === beforeFix.text };
  const fixed = structured(await client.callTool({ name: 'kv2_apply_review_fixes', arguments: { device_id: reviewDevice, dry_run: false } }));
  checks.fixed = { saved: fixed.saved, applied: fixed.appliedCount, newer: (await snapshotOf(reviewDevice)).epoch > beforeFix.epoch };
  checks.verifyAfter = structured(await client.callTool({ name: 'kv2_verify_layout', arguments: { device_id: reviewDevice } })).ok;

  const premadeDevice = await addPanel('SDK premade', '633');
  await storeLayout(premadeDevice, [{ id: 'p1', name: 'Main', components: [button('b1', 100, { commandId: 'ghost' })] }], {});
  const premadeBefore = await snapshotOf(premadeDevice);
  const surface = await invoke('kv2_apply_review_fixes', { device_id: premadeDevice, dry_run: false }, false);
  checks.surface = { code: surface.code ?? null, unchanged: (await snapshotOf(premadeDevice)).text === premadeBefore.text };

  const pcTargets = structured(await client.callTool({ name: 'kv2_list_design_targets', arguments: { target_class: 'pc' } }));
  checks.pcTargets = pcTargets.count;
  const scaleDevice = await addPanel('SDK scale', '-2');
  await storeLayout(scaleDevice, [
    { id: 'p1', name: 'Main', canvasWidth: 1920, canvasHeight: 1080, components: [button('s1', 100)] },
    { id: 'p2', name: 'Second', components: [button('s2', 300)] }], {
    canvasWidth: 1920, canvasHeight: 1080,
    buttonGroups: [
      { id: 'g1', name: 'A', componentIds: ['s1'], commandTemplate: '', indexMappings: [], originalLayouts: { s1: { x: 100, y: 100, width: 200, height: 100 } } },
      { id: 'g2', name: 'B', componentIds: ['s2'], commandTemplate: '', indexMappings: [], originalLayouts: { s2: { x: 300, y: 100, width: 200, height: 100 } } }],
  });
  const scaleBefore = await snapshotOf(scaleDevice);
  const scaled = (doc) => {
    const second = doc.pages[1];
    return JSON.stringify([second.components, doc.buttonGroups[1].originalLayouts, second.canvasWidth ?? doc.canvasWidth,
      second.canvasHeight ?? doc.canvasHeight]);
  };
  const scaleDry = structured(await client.callTool({ name: 'kv2_scale_layout', arguments: { device_id: scaleDevice, scale: 2, dry_run: true } }));
  checks.scaleDry = { dry: scaleDry.dry_run, unchanged: (await snapshotOf(scaleDevice)).text === scaleBefore.text };
  const scaleRefusals = [{ scale: 1e308 }, { target_width: 800 }, { scale: 2, page_id: 'nope' }];
  checks.scaleRefusals = [];
  for (const extra of scaleRefusals) {
    const refused = await client.callTool({ name: 'kv2_scale_layout', arguments: { device_id: scaleDevice, ...extra } });
    const now = await snapshotOf(scaleDevice);
    checks.scaleRefusals.push([refused.isError === true, now.text === scaleBefore.text && now.epoch === scaleBefore.epoch]);
  }
  const onePage = structured(await client.callTool({ name: 'kv2_scale_layout', arguments: { device_id: scaleDevice, target_id: 'ipad_air', page_id: 'p1' } }));
  const scaledDoc = JSON.parse((await snapshotOf(scaleDevice)).text);
  checks.scaleOnePage = { components: onePage.summary?.componentsScaled, rootWidth: scaledDoc.canvasWidth,
    firstPageWidth: scaledDoc.pages[0].canvasWidth, otherPageKept: scaled(scaledDoc) === scaled(JSON.parse(scaleBefore.text)) };
  checks.screenshot = (await invoke('kv2_screenshot', { device_id: scaleDevice }, true)).available;

  const gridGroup = grid.group_id;
  const gridMember = grid.componentIds[1];
  const inspected = structured(await client.callTool({ name: 'kv2_inspect_components', arguments: { device_id: layoutDevice, group_id: gridGroup } }));
  checks.inspected = { count: inspected.count, matched: inspected.components?.filter((c) => c.matchedOption === '2').length };
  const memberArgs = { device_id: layoutDevice, group_id: gridGroup, component_id: gridMember };
  const groupPreview = structured(await client.callTool({ name: 'kv2_execute_group_command', arguments: memberArgs }));
  const badPattern = await client.callTool({ name: 'kv2_execute_group_command', arguments: { ...memberArgs, execute: true, expected_pattern: '(' } });
  const groupSent = structured(await client.callTool({ name: 'kv2_execute_group_command', arguments: { ...memberArgs, execute: true } }));
  checks.groupCommand = {
    preview: { payload: groupPreview.resolvedPayload, executed: groupPreview.executed, unresolved: groupPreview.unresolvedPlaceholders },
    badPattern: { isError: badPattern.isError === true, code: structured(badPattern)?.code ?? null },
    sent: { payload: groupSent.resolvedPayload, executed: groupSent.executed },
  };
  for (const id of [reviewDevice, premadeDevice, scaleDevice]) await invoke('kv2_delete_device', { device_id: id }, false);
  out.checks = checks;
}

await client.close();
console.log(JSON.stringify(out));
