#pragma once
// Observer links: a time-limited address that lets someone without an account read one student's
// progress. The token (256 random bits, hex) is kept only as its SHA-256 and sealed for its creator,
// who may list and revoke their own links; a visitor's token is checked in constant time against the
// unexpired links of the student the address names.
//
//   ObserverLinks links(store, config.session_secret);
//   auto made = links.create(creator_id, student_id, model::now());
//   auto creator = links.admits(student_id, token, model::now());
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "auth/token.hpp"
#include "model/observer_link.hpp"
#include "model/store.hpp"

namespace tavrel::api {

inline constexpr std::chrono::hours kObserverLinkLifetime{72};

struct IssuedObserverLink {
  model::ObserverLink row;
  std::string token;  // in the clear, for its creator only
};

class ObserverLinks {
 public:
  ObserverLinks(model::Store& store, const std::string& session_secret);

  IssuedObserverLink create(const std::string& creator_id, const std::string& student_id, model::Timestamp now);
  // The creator's links that have not expired, newest first, with their tokens unsealed.
  std::vector<IssuedObserverLink> active_for(const std::string& creator_id, model::Timestamp now) const;
  // Deletes the link when `creator_id` made it; false when there is no such link of theirs.
  bool revoke(const std::string& creator_id, const std::string& link_id);
  // The creator of the unexpired link to this student that `token` opens; nullopt when it opens none.
  // Whether the creator may still show the student is for the caller to check.
  std::optional<std::string> admits(const std::string& student_id, const std::string& token,
                                    model::Timestamp now) const;

 private:
  model::Store& store_;
  auth::TokenCodec sealer_;
};

}  // namespace tavrel::api
