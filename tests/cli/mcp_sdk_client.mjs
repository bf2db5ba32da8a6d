// Drives kavreno-cli --mcp with the official MCP TypeScript SDK client and prints one line
// per step; the test compares the lines. Arguments: the program, the SDK's package folder.
import { pathToFileURL } from "node:url";
import { join } from "node:path";

const [program, sdk] = process.argv.slice(2);
const esm = (p) => import(pathToFileURL(join(sdk, "dist/esm", p)).href);
const { Client } = await esm("client/index.js");
const { StdioClientTransport } = await esm("client/stdio.js");

const transport = new StdioClientTransport({ command: program, args: ["--mcp"], env: process.env, stderr: "ignore" });
const client = new Client({ name: "kavreno-test", version: "1.0" });
await client.connect(transport);
console.log("server " + client.getServerVersion().name);
console.log("tools " + (await client.listTools()).tools.map((t) => t.name).join(","));
const steps = [
  ["kavreno_project", { action: "new", kind: "slope" }],
  ["kavreno_model", { action: "set", target: "analysis.method", value: "spencer" }],
  ["kavreno_run", {}],
  ["kavreno_results", { what: "summary" }],
  ["kavreno_command", { command: "undo" }],
];
for (const [name, args] of steps) {
  const r = await client.callTool({ name, arguments: args });
  const answer = JSON.parse(r.content[0].text);
  console.log(name + " " + answer.ok + " " + r.isError + " " + (answer.text ?? answer.error).split("\n")[0].slice(0, 8));
}
for (const [name, args] of [["kavreno_nope", {}], ["kavreno_model", { action: 3 }]]) {
  try {
    await client.callTool({ name, arguments: args });
    console.log(name + " answered");
  } catch (e) {
    console.log(name + " refused " + e.code);
  }
}
await client.close();
