#pragma once

// The services of a context, for code that names the context without its
// header; it includes no service, so its includers rebuild with none.
namespace kelzo {

class AppContext;
class ServiceProvider;

ServiceProvider &servicesOf(AppContext &context);

} // namespace kelzo
