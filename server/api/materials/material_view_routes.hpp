#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// POST /api/materials/{id}/view: the material page records that the student opened a material.
void register_material_views(http::Router& router, Services& services);

}  // namespace tavrel::api
