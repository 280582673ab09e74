#pragma once

// Expected JSON texts of the protocol test, kept apart from the test class
// because they hold escaped quotes inside raw strings.
namespace {
const char *const kListJson = R"({"content":[{"type":"text","text":"[1,2]"}],"structuredContent":{"items":[1,2]}})";
const char *const kTextJson = R"({"content":[{"type":"text","text":"\"ok\""}],"structuredContent":{"value":"ok"}})";
const char *const kEscapedValue = R"({"k":"a\"b\\c\n\u0001 é ✓"})";
const char *const kEscapedJson = R"({"content":[{"type":"text","text":"{\"k\":\"a\\\"b\\\\c\\n\\u0001 é ✓\"}"}],"structuredContent":{"k":"a\"b\\c\n\u0001 é ✓"}})";
const char *const kNullJson = R"({"content":[{"type":"text","text":"null"}],"structuredContent":{"value":null}})";
const char *const kObjectJson = R"({"content":[{"type":"text","text":"{\"z\":1,\"a\":2.0}"}],"structuredContent":{"z":1,"a":2.0}})";
const char *const kContextErrorJson = R"({"content":[{"type":"text","text":"{\"code\":\"sync_bind_failed\",\"error\":\"no\"}"}],"isError":true,"structuredContent":{"code":"sync_bind_failed","error":"no"}})";
} // namespace
