// Connects the official MCP TypeScript SDK client with a client
// configuration as App Settings copies it, the way an agent host reads one:
// the server's "url" and its "headers". Prints what it saw as one JSON line;
// exits non-zero on the first failure.
//   node copied_config_client.mjs <file holding the copied JSON>
import { readFileSync } from 'node:fs';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const config = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const names = Object.keys(config.mcpServers);
const server = config.mcpServers[names[0]];
const transport = new StreamableHTTPClientTransport(new URL(server.url), {
  requestInit: { headers: server.headers },
});
const client = new Client({ name: 'kelzo-copied-config-test', version: '1.0.0' });
await client.connect(transport);
const out = {
  configName: names[0],
  server: client.getServerVersion().name,
  tools: (await client.listTools()).tools.map((t) => t.name),
};
await client.close();
console.log(JSON.stringify(out));
