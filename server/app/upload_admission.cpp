/*
 * Decides, before a multipart body is read, whether it may exceed the ordinary limit. The checks
 * run in order: route, session, then a free slot for the address. The slot comes last, so a
 * refused request holds none. An admitted one carries a hold that gives its slot back when
 * released.
 */
#include "app/upload_admission.hpp"

#include <mutex>
#include <string>
#include <unordered_map>

#include "auth/session.hpp"
#include "core/request_checks.hpp"
#include "core/responses.hpp"

namespace tavrel {

// Uploads in progress per client address (IPv6 by its /64).
struct UploadAdmission::Slots {
  std::mutex mutex;
  std::unordered_map<std::string, std::size_t> in_progress;
  std::size_t per_address = 1;
};

UploadAdmission::UploadAdmission(auth::SessionService& sessions, const http::Router& router, std::size_t max_bytes,
                                 std::size_t uploads_per_address, std::filesystem::path spool_folder)
    : sessions_(sessions),
      router_(router),
      max_bytes_(max_bytes),
      spool_folder_(std::move(spool_folder)),
      slots_(std::make_shared<Slots>()) {
  slots_->per_address = uploads_per_address;
}

http::BodyAdmission UploadAdmission::admit(http::RequestContext& ctx) const {
  // Any other multipart body is an ordinary one.
  if (!router_.takes_files(ctx.path())) return {};
  http::BodyAdmission decision;
  if (!sessions_.auth(ctx)) {
    decision.refusal = http::error_response(401, "Unauthorized");
    return decision;
  }
  const std::string key = http::address_key(ctx.remote_address());
  {
    std::lock_guard lock(slots_->mutex);
    // A new address starts at 0. With a limit of 1 its first upload passes and makes the count 1,
    // and a second is refused. Check and increment share one lock, so two requests cannot both
    // take the last slot.
    auto& count = slots_->in_progress[key];
    if (count >= slots_->per_address) {
      auto res = http::error_response(429, "Too many uploads at once from this address: wait for one to finish");
      res.set(http::Field::retry_after, "5");
      decision.refusal = std::move(res);
      return decision;
    }
    ++count;
  }
  decision.body_limit = max_bytes_;
  decision.spool_folder = spool_folder_;
  // A shared_ptr to null still runs its deleter when the last copy goes. The deleter shares
  // ownership of the slots, so it works even after this object is gone.
  decision.hold = std::shared_ptr<void>(nullptr, [slots = slots_, key](void*) {
    std::lock_guard lock(slots->mutex);
    auto it = slots->in_progress.find(key);
    if (it != slots->in_progress.end() && --it->second == 0) slots->in_progress.erase(it);
  });
  return decision;
}

}  // namespace tavrel
