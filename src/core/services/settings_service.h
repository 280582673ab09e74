#pragma once

// The settings store of one running instance ("app_prefs").
namespace kelzo {

class AppData;

class SettingsService
{
public:
    virtual AppData &settings() = 0;

protected:
    ~SettingsService() = default;
};

} // namespace kelzo
