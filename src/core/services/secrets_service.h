#pragma once

// Where one running instance keeps passwords, tokens and keys: the registered
// secret store, or key files in a private folder when none is registered.
namespace kelzo {

class SecretStore;

class SecretsService
{
public:
    virtual SecretStore &secrets() = 0;

protected:
    ~SecretsService() = default;
};

} // namespace kelzo
