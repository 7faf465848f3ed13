#include "model/data_versions.hpp"

#include <map>

namespace tavrel::model {

std::optional<std::string> data_version_stamp(const Repositories& store,
                                              std::initializer_list<std::string_view> tables) {
  Database& db = store.database();
  if (db.dialect() == Dialect::MySql) return std::nullopt;
  // The table is a handful of rows: read them all rather than build an IN list.
  std::map<std::string, std::int64_t, std::less<>> versions;
  for (const auto& row : db.query({"SELECT name, version FROM data_versions", {}}, {Slot::Text, Slot::Integer}))
    versions.emplace(row[0].text, row[1].integer);
  std::string stamp;
  for (auto table : tables) {
    auto it = versions.find(table);
    if (it == versions.end()) return std::nullopt;  // not versioned: never cache it
    stamp.append(table).append("=").append(std::to_string(it->second)).append(";");
  }
  return stamp;
}

}  // namespace tavrel::model
