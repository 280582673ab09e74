#pragma once

// The one shared HTTP client of a running instance.
namespace kelzo {

class HttpService;

class HttpClientService
{
public:
    virtual HttpService &http() = 0;

protected:
    ~HttpClientService() = default;
};

} // namespace kelzo
