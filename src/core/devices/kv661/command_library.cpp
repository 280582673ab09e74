#include "core/devices/kv661/command_library.h"

namespace kelzo::kv661 {

namespace {

Json rangeSpec(const char *label, const char *description, int min, int max, int fallback)
{
    return Json{{"label", label},  {"description", description}, {"type", "rangeInt"},
                {"min", min},      {"max", max},                 {"required", true},
                {"default", fallback}};
}

Json listSpec(const char *description)
{
    return Json{{"label", "Output"}, {"description", description}, {"type", "list"}, {"required", true}, {"default", 1}};
}

// The parameter kinds of the library: ports on the web interface from 0,
// presets from 1, ports in the text commands from 1.
Json httpOutput() { return rangeSpec("Output", "Output number (0-255)", 0, 255, 0); }
Json httpInput() { return rangeSpec("Input", "Input number (0-255)", 0, 255, 0); }
Json httpOutputList() { return listSpec("List of output numbers (0-255)"); }
Json presetNumber() { return rangeSpec("Preset", "Preset number (1-40)", 1, 40, 1); }
Json tcpOutput() { return rangeSpec("Output", "Output number (1-256)", 1, 256, 1); }
Json tcpInput() { return rangeSpec("Input", "Input number (1-256)", 1, 256, 1); }
Json tcpOutputList() { return listSpec("List of output numbers (1-256)"); }

Json entry(const char *method, const char *command, Json params)
{
    return Json{{"method", method}, {"commandString", command}, {"params", std::move(params)}};
}

Json bare(const char *command)
{
    return Json{{"method", "raw"}, {"commandString", command}};
}

Json httpCommands()
{
    Json http = Json::object();
    http["switchSource"] = entry("get", "get_json_cmd.php?cmd=o2ox&prm={{in}},{{out}}",
                                 Json{{"out", httpOutput()}, {"in", httpInput()}});
    http["switchSourceMulti"] = entry("get", "get_json_cmd.php?cmd=o2ox&prm={{in}},{{out}}",
                                      Json{{"out", httpOutputList()}, {"in", httpInput()}});
    http["switchSourceAllToNone"] = entry("get", "get_json_cmd.php?cmd=a2n&prm=0", Json::object());
    http["switchSourceAllToAll"] = entry("get", "get_json_cmd.php?cmd=a2a&prm=0", Json::object());
    http["switchSourceAllToOne"] = entry("get", "get_json_cmd.php?cmd=o2a&prm={{in}}", Json{{"in", httpInput()}});
    http["saveMode1"] = entry("get", "get_json_cmd.php?cmd=save&prm={{id}},", Json{{"id", presetNumber()}});
    http["saveMode2"] = entry("get", "update_json_splice.php?action=save&mx_scene_sel={{id}}", Json{{"id", presetNumber()}});
    http["loadMode"] = entry("get", "get_json_cmd.php?cmd=load&prm={{id}},", Json{{"id", presetNumber()}});
    http["setPortNames"] = entry("post", "caption.php", Json::object());
    http["setModeNames"] = entry("post", "caption.php", Json::object());
    return http;
}

Json tcpCommands()
{
    const auto pair = [] { return Json{{"out", tcpOutput()}, {"in", tcpInput()}}; };
    const auto multi = [] { return Json{{"out", tcpOutputList()}, {"in", tcpInput()}}; };
    const auto input = [] { return Json{{"in", tcpInput()}}; };
    Json tcp = Json::object();
    tcp["switchSource"] = entry("raw", "{{in}}*{{out}}!", pair());
    tcp["switchVideo"] = entry("raw", "{{in}}V{{out}}!", pair());
    tcp["switchAudio"] = entry("raw", "{{in}}B{{out}}!", pair());
    tcp["switchVideoThrough"] = entry("raw", "{{in}}V#.", input());
    tcp["switchAudioThrough"] = entry("raw", "{{in}}B#.", input());
    tcp["switchSourceAllThrough"] = entry("raw", "{{in}}#.", pair());
    tcp["switchSource&"] = bare("{{in}}*{{out}}&");
    tcp["switchSource%"] = bare("{{in}}*{{out}}%");
    tcp["switchSource!"] = bare("{{in}}*{{out}}!");
    tcp["switchSourceMulti"] = entry("raw", "{{in}}*{{out}}.", multi());
    tcp["switchSourceMultiVideo"] = entry("raw", "{{in}}V{{out}}.", multi());
    tcp["switchSourceMultiAudio"] = entry("raw", "{{in}}B{{out}}.", multi());
    tcp["switchSourceMultiVideoAllToOne"] = entry("raw", "{{in}}V!", input());
    tcp["switchSourceMultiAudioAllToOne"] = entry("raw", "{{in}}B!", input());
    tcp["switchSourceMulti!"] = bare("{{in}}*{{out}}!");
    tcp["switchSourceMulti&"] = bare("{{in}}*{{out}}&");
    tcp["switchSourceMulti%"] = bare("{{in}}*{{out}}%");
    tcp["switchSourceMultiAllThroughVideo"] = bare("AllV#.");
    tcp["switchSourceMultiAllThroughAudio"] = bare("AllB#.");
    // The close-output commands name their placeholder "out", like the parameter they declare.
    tcp["closeOutputVideo"] = entry("raw", "0V{{out}}.", Json{{"out", tcpOutput()}});
    tcp["closeOutputAudio"] = entry("raw", "0B{{out}}.", Json{{"out", tcpOutput()}});
    tcp["closeOutput*"] = entry("raw", "0*{{out}}!", Json{{"out", tcpOutput()}});
    tcp["closeOutput%"] = bare("0*{{output}}%");
    tcp["closeOutput&"] = bare("0*{{output}}&");
    tcp["closeOutput$"] = bare("{{output}}$.");
    tcp["closeOutputMultiVideo"] = entry("raw", "{{out}}V$", Json{{"out", tcpOutputList()}});
    tcp["closeOutputMultiAudio"] = entry("raw", "{{out}}B$", Json{{"out", tcpOutputList()}});
    tcp["closeOutputMultiAllVideo"] = bare("AllV$");
    tcp["closeOutputMultiAllAudio"] = bare("AllB$");
    return tcp;
}

} // namespace

Json commandLibrary()
{
    return Json{{"default", "tcp"}, {"version", "1.0.0"}, {"http", httpCommands()}, {"tcp", tcpCommands()}};
}

} // namespace kelzo::kv661
