/*
 * Reads and saves one set of plagiarism settings per staff member, keyed by the caller's own id.
 * Reading falls back to defaults when nothing is stored. Saving is a partial update: the fields
 * are first checked into optionals, and the ones present are then applied to a new or an existing
 * row. Both requests answer with the full settings in the same shape.
 */
#include "api/teacher/plagiarism_settings_routes.hpp"

#include <cmath>

#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/teacher/teacher_access.hpp"
#include "model/teaching.hpp"

namespace tavrel::api {

namespace {

using model::PlagiarismSettings;

boost::json::object settings_json(const PlagiarismSettings& s) {
  return {{"sensitivity", s.sensitivity},
          {"checkAcademic", s.checkAcademic},
          {"checkWeb", s.checkWeb},
          {"checkSubmissions", s.checkSubmissions},
          {"autoFlagThreshold", s.autoFlagThreshold}};
}

// The defaults are the entity's own initial values. They are returned without being stored, so a
// read creates no row.
PlagiarismSettings stored_or_defaults(model::Store& store, const std::string& teacher_id) {
  auto found = model::plagiarismSettings(store.database()).find_by(&PlagiarismSettings::teacherId, teacher_id);
  if (found) return *found;
  PlagiarismSettings defaults;
  defaults.teacherId = teacher_id;
  return defaults;
}

// A number within [0, 100]; a switch turned off (false) and a threshold of 0 are values here, not
// "missing", so they are read as given rather than through the optional-field rule.
std::optional<double> percent_field(const JsonBody& body, std::string_view name) {
  const auto* value = body.object().if_contains(name);
  // Missing and null both mean "not given", which later leaves the stored value alone.
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_number()) body.refuse_field(name, "a number from 0 to 100");
  const double number = value->to_number<double>();
  // Written as a negated range check so that NaN, for which both comparisons are false, is refused
  // as well.
  if (!(number >= 0 && number <= 100)) body.refuse_field(name, "a number from 0 to 100");
  return number;
}

std::optional<bool> switch_field(const JsonBody& body, std::string_view name) {
  const auto* value = body.object().if_contains(name);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_bool()) body.refuse_field(name, "true or false");
  return value->get_bool();
}

http::Response read_settings(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  return http::json_response(200, settings_json(stored_or_defaults(services.store, staff.id())));
}

http::Response save_settings(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  const auto sensitivity = percent_field(body, "sensitivity");
  // 80 and 80.0 pass, 80.5 is refused. The cast to int in apply therefore loses nothing.
  if (sensitivity && *sensitivity != std::floor(*sensitivity)) body.refuse_field("sensitivity", "a whole number from 0 to 100");
  const auto academic = switch_field(body, "checkAcademic");
  const auto web = switch_field(body, "checkWeb");
  const auto submissions = switch_field(body, "checkSubmissions");
  const auto threshold = percent_field(body, "autoFlagThreshold");
  // One function fills the new row and is also handed to upsert for a row that already exists.
  // Sending just checkWeb false changes that switch on an existing row and keeps the rest; for a
  // first save, the other fields get their defaults. The optionals are tested for presence, not
  // truth, so false and 0 are stored too.
  const auto apply = [&](PlagiarismSettings& s) {
    if (sensitivity) s.sensitivity = static_cast<int>(*sensitivity);
    if (academic) s.checkAcademic = *academic;
    if (web) s.checkWeb = *web;
    if (submissions) s.checkSubmissions = *submissions;
    if (threshold) s.autoFlagThreshold = *threshold;
  };
  PlagiarismSettings fresh;
  fresh.teacherId = staff.id();
  apply(fresh);
  // Comes after the field checks, so a request with one bad field changes nothing.
  auto saved = model::plagiarismSettings(services.store.database()).upsert(&PlagiarismSettings::teacherId, fresh, apply);
  return http::json_response(200, settings_json(saved));
}

}  // namespace

void register_plagiarism_settings(http::Router& router, Services& services) {
  router.route("/api/teacher/plagiarism-settings")
      .get(endpoint(services, {.log_message = "Error fetching plagiarism settings:"}, read_settings))
      .put(endpoint(services, {.log_message = "Error saving plagiarism settings:"}, save_settings));
}

}  // namespace tavrel::api
