#pragma once
// Rendered JSON answers kept for the callers that would get the same bytes, valid while the data
// versions of the tables they were made from stay the same (model/data_versions.hpp). Held answers
// carry a strong ETag and their compressed forms, so a repeated read costs a version lookup.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/json/storage_ptr.hpp>
#include <boost/json/value.hpp>

#include "core/representation.hpp"
#include "core/request_context.hpp"

namespace tavrel::api {

struct Services;

class AnswerCache {
 public:
  explicit AnswerCache(std::size_t max_bytes = 64u << 20) : max_bytes_(max_bytes) {}

  // The answer held for `key` when it was made under `stamp`; null otherwise.
  std::shared_ptr<const http::Representation> find(const std::string& key, const std::string& stamp);
  void put(const std::string& key, std::string stamp, std::shared_ptr<const http::Representation> answer);

 private:
  struct Entry {
    std::string key;
    std::string stamp;
    std::shared_ptr<const http::Representation> answer;
    std::size_t bytes;
  };
  std::mutex mutex_;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_key_;
  std::size_t bytes_ = 0;
  std::size_t max_bytes_;
};

// Builds the answer's JSON tree in the request's monotonic memory.
using AnswerBuilder = std::function<boost::json::value(boost::json::storage_ptr)>;

// A 200 JSON answer read through the cache. `audience` names everything besides the request's path
// and query that the answer depends on (the caller's id and role, say): only requests with equal
// path, query and audience share an answer. `tables` are the versioned tables the builder reads.
http::Response cached_answer(Services& services, const http::RequestContext& ctx, std::string_view audience,
                             std::initializer_list<std::string_view> tables, const AnswerBuilder& build);

}  // namespace tavrel::api
