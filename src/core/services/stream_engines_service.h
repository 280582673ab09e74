#pragma once

// The stream video engines of one running instance, which previews play on.
namespace kelzo {

namespace streams {
class StreamEngineRegistry;
}

class StreamEnginesService
{
public:
    virtual streams::StreamEngineRegistry &streamEngines() = 0;

protected:
    ~StreamEnginesService() = default;
};

} // namespace kelzo
