#pragma once
// Registers every endpoint group of the JSON API.
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

void register_all(http::Router& router, Services& services);

}  // namespace tavrel::api
