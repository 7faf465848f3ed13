#pragma once
// Versions of the data behind cached answers. Each versioned table (users, courses,
// course_enrollments, materials) has a counter in the store that a trigger bumps in the same
// transaction as any write to the table, so every server process sharing the store sees a change
// as soon as it is committed.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "model/store.hpp"

namespace tavrel::model {

// The current versions of `tables` as one text ("courses=12;users=3;"), read in one query; nullopt
// when the store keeps no versions (MySQL), so that nothing may be cached. Read it before the data
// an answer is made from: an answer cached under a stamp is then never older than the stamp.
std::optional<std::string> data_version_stamp(const Repositories& store, std::initializer_list<std::string_view> tables);

}  // namespace tavrel::model
