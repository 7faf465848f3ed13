/*
 * Keeps rendered JSON answers in a size-bounded cache, least recently used out first, and serves
 * them while their data stamp still matches. cached_answer looks up the key under the current
 * stamp and on a miss builds, serializes and stores the answer. One mutex guards the list, the
 * index and the byte count, which must change together.
 */
#include "api/common/answer_cache.hpp"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/serialize.hpp>

#include "api/services.hpp"
#include "model/data_versions.hpp"

namespace tavrel::api {

namespace {

// Answers shorter than this go out uncompressed.
constexpr std::size_t kCompressFrom = 1024;

}  // namespace

std::shared_ptr<const http::Representation> AnswerCache::find(const std::string& key, const std::string& stamp) {
  std::lock_guard lock(mutex_);
  auto it = by_key_.find(key);
  if (it == by_key_.end()) return nullptr;
  // An outdated entry stays until put() replaces it under the same key or eviction reaches it.
  if (it->second->stamp != stamp) return nullptr;
  // Splicing moves the node without invalidating the iterator held in by_key_.
  recent_.splice(recent_.begin(), recent_, it->second);
  return it->second->answer;
}

void AnswerCache::put(const std::string& key, std::string stamp, std::shared_ptr<const http::Representation> answer) {
  const std::size_t bytes =
      key.size() + answer->identity.size() + answer->brotli.size() + answer->gzip.size() + sizeof(Entry);
  if (bytes > max_bytes_ / 4) return;  // one answer may not push out most of the others
  std::lock_guard lock(mutex_);
  if (auto it = by_key_.find(key); it != by_key_.end()) {
    bytes_ -= it->second->bytes;
    recent_.erase(it->second);
    by_key_.erase(it);
  }
  recent_.push_front(Entry{key, std::move(stamp), std::move(answer), bytes});
  by_key_[key] = recent_.begin();
  bytes_ += bytes;
  while (bytes_ > max_bytes_ && !recent_.empty()) {
    bytes_ -= recent_.back().bytes;
    // The index entry goes first, as its key is read from the list node that pop_back destroys.
    by_key_.erase(recent_.back().key);
    recent_.pop_back();
  }
}

http::Response cached_answer(Services& services, const http::RequestContext& ctx, std::string_view audience,
                             std::initializer_list<std::string_view> tables, const AnswerBuilder& build) {
  std::string key(ctx.request().target());
  key.append("\n").append(audience);
  // The stamp is read before the data, so a held answer is never older than its stamp.
  const auto stamp = model::data_version_stamp(services.store, tables);
  // Without a stamp a held answer could not be checked later, so it is built anew and not stored.
  if (stamp) {
    if (auto held = services.answers.find(key, *stamp)) return http::represent(ctx, *held);
  }
  std::string bytes;
  {
    // The tree lives only in this block, so its memory is released before the representation is
    // made.
    boost::json::monotonic_resource memory;
    bytes = boost::json::serialize(build(&memory));
  }
  auto answer = http::Representation::make("application/json", std::move(bytes), kCompressFrom);
  if (stamp) services.answers.put(key, *stamp, answer);
  return http::represent(ctx, *answer);
}

}  // namespace tavrel::api
