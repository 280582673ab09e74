#pragma once

// The queue of layout commands with its transports and pooled connections.
namespace kelzo {

namespace layout {
class CommandExecutor;
}

class CommandQueueService
{
public:
    virtual layout::CommandExecutor &commandExecutor() = 0;

protected:
    ~CommandQueueService() = default;
};

} // namespace kelzo
