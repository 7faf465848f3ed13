#include "api/routes.hpp"

#include "api/health/health.hpp"
#include "api/study-rooms/routes.hpp"

namespace tavrel::api {

void register_all(http::Router& router, Services& services) {
  register_health(router, services);
  register_study_rooms(router, services);
}

}  // namespace tavrel::api
