// Drives the agent endpoint with the official MCP TypeScript SDK client, as
// an agent host would, and prints what it saw as one JSON line. Exits non-zero
// on the first failure.
//   MCP_URL, MCP_USER, MCP_PASSWORD: where and how to log in.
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

await client.close();
console.log(JSON.stringify(out));
