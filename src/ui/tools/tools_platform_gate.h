#pragma once

// Where the tools run: on the desktop the user sees the tool's page itself.
class QWidget;

namespace kelzo {

class ToolsPlatformGate
{
public:
    static QWidget *wrap(QWidget *page) { return page; }
};

} // namespace kelzo
