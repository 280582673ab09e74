#pragma once

// JSON texts of tst_mcp_component_tools, kept out of the test file: the
// meta-object compiler reads raw strings as plain ones.
namespace kelzo::test {

// A dropdown given loosely (options as text, a title, a style key it does
// not honour) and a text label with aliased alignment and colour.
inline const char *const kTwoNewComponents = R"([
            {"page_id":"p1","component":{"type":"dropdown","x":0,"y":200,"width":160,"height":40,"options":"1|2|3",
                                         "title":"Input","style":{"fontSize":14}}},
            {"page_id":"p1","component":{"id":"lbl","type":"text","x":200,"y":200,"width":160,"height":40,
                                         "textAlign":"middle","textColor":"#3366CC"}}])";

// Two patches of b2 and one of the dropdown (%1).
inline const char *const kThreeUpdates = R"([
            {"component_id":"b2","patch":{"x":"120","style":{"elevation":2}}},
            {"component_id":"b2","page_id":"p1","patch":{"y":10,"style":{"shadow":true},"fontWeight":"bold"}},
            {"component_id":"%1","patch":{"type":"dropdown","displayLabels":"One|Two|Three"}}])";

} // namespace kelzo::test
