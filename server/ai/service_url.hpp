#pragma once
#include <string>
#include <string_view>

namespace tavrel::ai {

// base ("http://host:11434" or "https://host/v1/") joined with an API path ("/api/chat").
inline std::string service_url(std::string_view base, std::string_view path) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return std::string(base) + std::string(path);
}

}  // namespace tavrel::ai
