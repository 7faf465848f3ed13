/*
 * Creates, lists, deletes and checks observer link rows. A row carries its token in two forms: a
 * hash, which admits compares with a visitor's token, and a sealed copy, which active_for opens to
 * show the creator the link again. The caller passes in `now`, and the methods agree on the
 * boundary: a link whose expiresAt equals `now` has expired.
 */
#include "api/parent/observer_links.hpp"

#include "auth/crypto.hpp"
#include "model/query.hpp"

namespace tavrel::api {

namespace {

using model::ObserverLink;

// Counted in bytes before hex encoding, so a token is 64 characters long; admits relies on that
// length.
constexpr std::size_t kTokenBytes = 32;

}  // namespace

// The suffix gives this sealer a secret of its own, different from the bare session secret.
// Changing either part makes stored sealed tokens unreadable to active_for, while admits still
// accepts them because it works from the hash.
ObserverLinks::ObserverLinks(model::Store& store, const std::string& session_secret)
    : store_(store), sealer_(session_secret + "\x1fobserver-links") {}

IssuedObserverLink ObserverLinks::create(const std::string& creator_id, const std::string& student_id,
                                         model::Timestamp now) {
  auto links = model::observerLinks(store_.database());
  // Expired links of this creator are of no use to anyone; they go when a new one is made.
  links.remove_many(model::Query<ObserverLink>(model::eq(&ObserverLink::creatorId, creator_id) &&
                                               model::le(&ObserverLink::expiresAt, now)));
  IssuedObserverLink out;
  out.token = auth::random_hex(kTokenBytes);
  ObserverLink row;
  row.studentId = student_id;
  row.creatorId = creator_id;
  row.tokenHash = auth::sha256_hex(out.token);
  row.sealedToken = sealer_.encrypt(boost::json::object{{"token", out.token}});
  // A link made on Monday at 10:00 is refused from Thursday at 10:00 on, 72 hours later.
  row.expiresAt = now + kObserverLinkLifetime;
  // The stored row is handed back, not the local one, so callers can read its id and createdAt.
  out.row = links.create(std::move(row));
  return out;
}

std::vector<IssuedObserverLink> ObserverLinks::active_for(const std::string& creator_id,
                                                          model::Timestamp now) const {
  std::vector<IssuedObserverLink> out;
  for (auto& row : model::observerLinks(store_.database())
                       .find_many(model::Query<ObserverLink>(model::eq(&ObserverLink::creatorId, creator_id) &&
                                                             model::gt(&ObserverLink::expiresAt, now))
                                      .order_by(&ObserverLink::createdAt, model::Order::Desc))) {
    auto claims = sealer_.decrypt(row.sealedToken);
    const auto* token = claims ? claims->if_contains("token") : nullptr;
    if (!token || !token->is_string()) continue;  // sealed under another secret: it can't be shown again
    out.push_back({std::move(row), std::string(token->get_string())});
  }
  return out;
}

// Owner and id are matched in the same delete, so no separate ownership check is needed: another
// creator's link matches no row and gives false, just as an unknown id does.
bool ObserverLinks::revoke(const std::string& creator_id, const std::string& link_id) {
  return model::observerLinks(store_.database())
             .remove_many(model::Query<ObserverLink>(model::eq(&ObserverLink::id, link_id) &&
                                                     model::eq(&ObserverLink::creatorId, creator_id))) > 0;
}

std::optional<std::string> ObserverLinks::admits(const std::string& student_id, const std::string& token,
                                                 model::Timestamp now) const {
  // A token of the wrong length can't match, so it is turned away before hashing and the database
  // query.
  if (token.size() != 2 * kTokenBytes) return std::nullopt;
  const auto hash = auth::sha256_hex(token);
  std::optional<std::string> creator;
  // Every unexpired link of the student is compared in full, so the answer's timing tells nothing.
  for (const auto& row : model::observerLinks(store_.database())
                             .find_many(model::Query<ObserverLink>(model::eq(&ObserverLink::studentId, student_id) &&
                                                                   model::gt(&ObserverLink::expiresAt, now)))) {
    // There is deliberately no break on a match; leaving early would make the time depend on where
    // the matching row stands.
    if (auth::constant_time_equal(row.tokenHash, hash)) creator = row.creatorId;
  }
  return creator;
}

}  // namespace tavrel::api
