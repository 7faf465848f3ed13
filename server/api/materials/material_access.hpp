#pragma once
// Who may add course materials (who may read them: model::readable_materials).
#include <string>

#include "api/services.hpp"

namespace tavrel::api {

// A course's materials reach its students: only its teacher and administrators add them. Refuses with
// 404 for an unknown course and 403 for anyone else.
void require_course_teacher(Services& services, const auth::Session& session, const std::string& course_id);

}  // namespace tavrel::api
