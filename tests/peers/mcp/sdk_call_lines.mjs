// Drives the agent endpoint with the official MCP TypeScript SDK client one
// tool call at a time, so the test can look at the application between two
// calls. Each line read from standard input is the parameters of one
// "tools/call" ({"name", "arguments"}); the answer is written as one JSON line:
// {"isError", "structured", "text"}, or {"rpcError"} when the call itself
// failed. An empty line or the end of the input closes the session.
//   MCP_URL, MCP_USER, MCP_PASSWORD: where and how to log in.
import readline from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const url = new URL(process.env.MCP_URL);
const login = Buffer.from(`${process.env.MCP_USER}:${process.env.MCP_PASSWORD}`).toString('base64');
const transport = new StreamableHTTPClientTransport(url, {
  requestInit: { headers: { Authorization: `Basic ${login}` } },
});
const client = new Client({ name: 'kelzo-call-lines', version: '1.0.0' });
await client.connect(transport);
process.stdout.write(JSON.stringify({ ready: true }) + '\n');

const lines = readline.createInterface({ input: process.stdin });
for await (const line of lines) {
  if (!line.trim())
    break;
  let answer;
  try {
    const result = await client.callTool(JSON.parse(line));
    answer = {
      isError: result.isError === true,
      structured: result.structuredContent ?? null,
      text: result.content?.[0]?.text ?? '',
    };
  } catch (error) {
    answer = { rpcError: error.code ?? String(error) };
  }
  process.stdout.write(JSON.stringify(answer) + '\n');
}
await client.close();
