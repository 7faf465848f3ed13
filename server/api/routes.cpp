#include "api/routes.hpp"

#include "api/health/health.hpp"

namespace tavrel::api {

void register_all(http::Router& router, Services& services) {
  register_health(router, services);
}

}  // namespace tavrel::api
