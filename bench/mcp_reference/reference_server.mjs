// The agent endpoint benchmark's reference: the official MCP TypeScript SDK's
// own server (McpServer) behind its Streamable HTTP transport, one session per
// initialize, JSON answers rather than event streams, on plain node:http.
// It lists the endpoint's tool names and descriptions, padded with one more
// tool so that its tools/list answer has as many bytes as the endpoint's, and
// its "mcp_describe_tool" and "app_list_prefs" answer with the endpoint's
// results for the same calls.
//   node reference_server.mjs TOOLS_JSON CALL_RESULTS_JSON LIST_BYTES
// TOOLS_JSON: the endpoint's tools/list result; CALL_RESULTS_JSON: an object
// of tool name to the endpoint's result for the small call of that tool (the
// other tools answer with the "mcp_describe_tool" one); LIST_BYTES: the
// length of its whole tools/list answer (id 1). Prints "port N" once
// listening and "list-bytes N" for its own.
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StreamableHTTPServerTransport } from '@modelcontextprotocol/sdk/server/streamableHttp.js';
import { isInitializeRequest } from '@modelcontextprotocol/sdk/types.js';
import { z } from 'zod';

const [toolsFile, callFile, listBytesText] = process.argv.slice(2);
const endpointTools = JSON.parse(readFileSync(toolsFile, 'utf8')).tools;
const callResults = JSON.parse(readFileSync(callFile, 'utf8'));
const wantedListBytes = Number(listBytesText);

function listAnswerBytes(server) {
  // The handler the SDK answers tools/list with, framed as its transport frames it.
  const handler = server.server._requestHandlers.get('tools/list');
  return handler({ jsonrpc: '2.0', id: 1, method: 'tools/list', params: {} }, {}).then(
    (result) => Buffer.byteLength(JSON.stringify({ result, jsonrpc: '2.0', id: 1 })));
}

async function buildServer() {
  const server = new McpServer({ name: 'reference', version: '1.0.0' });
  for (const tool of endpointTools) {
    const inputSchema = tool.name === 'mcp_describe_tool' ? { name: z.string() } : {};
    server.registerTool(tool.name, { description: tool.description, inputSchema },
      async () => structuredClone(callResults[tool.name] ?? callResults.mcp_describe_tool));
  }
  const padding = server.registerTool('bench_padding', { description: '', inputSchema: {} },
    async () => ({ content: [{ type: 'text', text: '' }] }));
  const short = wantedListBytes - await listAnswerBytes(server);
  if (short > 0)
    padding.update({ description: 'x'.repeat(short) });
  return server;
}

const transports = new Map();

async function readJson(req) {
  const chunks = [];
  for await (const chunk of req)
    chunks.push(chunk);
  return JSON.parse(Buffer.concat(chunks).toString('utf8'));
}

const http = createServer(async (req, res) => {
  try {
    if (req.method !== 'POST' || req.url !== '/mcp') {
      res.writeHead(404).end();
      return;
    }
    const body = await readJson(req);
    const sessionId = req.headers['mcp-session-id'];
    let transport = sessionId ? transports.get(sessionId) : undefined;
    if (!transport && !sessionId && isInitializeRequest(body)) {
      transport = new StreamableHTTPServerTransport({
        sessionIdGenerator: () => randomUUID(),
        enableJsonResponse: true,
        onsessioninitialized: (id) => transports.set(id, transport),
      });
      transport.onclose = () => transport.sessionId && transports.delete(transport.sessionId);
      await (await buildServer()).connect(transport);
    }
    if (!transport) {
      res.writeHead(400, { 'content-type': 'application/json' })
        .end(JSON.stringify({ jsonrpc: '2.0', error: { code: -32000, message: 'No valid session' }, id: null }));
      return;
    }
    await transport.handleRequest(req, res, body);
  } catch (error) {
    if (!res.headersSent)
      res.writeHead(500).end(String(error));
  }
});

const probe = await buildServer();
http.listen(0, '127.0.0.1', async () => {
  console.log(`list-bytes ${await listAnswerBytes(probe)}`);
  console.log(`port ${http.address().port}`);
});
// The bench closes standard input when it is done.
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
