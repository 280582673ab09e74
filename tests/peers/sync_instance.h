#pragma once

// A whole sync endpoint in its own process, for tests that run two of them
// side by side (each in a network namespace of its own). It keeps its store
// in the folder it is given and takes one JSON command per line on stdin;
// each answer is one line on stdout that starts with kSyncInstanceReply.
//
// Commands ("cmd"): "seed" {devices}, "start" (receive server on 8081 and the
// discovery responder), "scan", "push" {host, port, token, operation},
// "layout" {host, port, token, body}, "dump", "quit".
namespace kelzo::test {

inline constexpr char kSyncInstanceArg[] = "--sync-instance";
inline constexpr char kSyncInstanceReply[] = "@@ ";

// argv: program, kSyncInstanceArg, store folder. Returns the exit code.
int runSyncInstance(int argc, char **argv);

} // namespace kelzo::test
