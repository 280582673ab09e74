#pragma once

// The services of a context, for code that names the context without its
// header; it includes no service, so its includers rebuild with none.
namespace kelzo {

class AppContext;
class ServiceProvider;

ServiceProvider &servicesOf(AppContext &context);
// The context whose services these are (a device page that also follows the
// program's life cycle); they must be a context's.
AppContext &contextOf(ServiceProvider &services);

} // namespace kelzo
