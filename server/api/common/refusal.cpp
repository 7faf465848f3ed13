/*
 * Builds the error response and throws it along with its message text.
 */
#include "api/common/refusal.hpp"

namespace tavrel::api {

void refuse(unsigned status, std::string_view message) {
  throw Refusal(http::error_response(status, message), std::string(message));
}

}  // namespace tavrel::api
