/*
 * Builds complete HTTP/1.1 responses (the 11 in each constructor) for handlers to return. Both
 * error builders go through json_response, so errors share its content type and serialization.
 * prepare_payload() derives Content-Length from the body and so has to come after the body is set.
 */
#include "core/responses.hpp"

namespace tavrel::http {

Response json_response(unsigned status, boost::json::value body) {
  Response res{static_cast<Status>(status), 11};
  res.set(Field::content_type, "application/json");
  res.body() = boost::json::serialize(body);
  res.prepare_payload();
  return res;
}

Response error_response(unsigned status, std::string_view message) {
  return json_response(status, boost::json::object{{"error", message}});
}

Response error_response(unsigned status, std::string_view message, boost::json::value details) {
  return json_response(status, boost::json::object{{"error", message}, {"details", std::move(details)}});
}

Response empty_response(unsigned status) {
  Response res{static_cast<Status>(status), 11};
  res.prepare_payload();
  return res;
}

// Beast's prepare_payload() throws when a status that forbids a body, such as 204 or 304, carries
// one; use empty_response for those.
Response text_response(unsigned status, std::string body, std::string_view content_type) {
  Response res{static_cast<Status>(status), 11};
  res.set(Field::content_type, content_type);
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

Response redirect_response(std::string_view location, unsigned status) {
  Response res{static_cast<Status>(status), 11};
  res.set(Field::location, location);
  res.prepare_payload();
  return res;
}

void add_cookie(Response& response, std::string_view cookie) {
  // insert() appends another field, where set() would replace the cookies added before.
  response.insert(Field::set_cookie, cookie);
}

}  // namespace tavrel::http
