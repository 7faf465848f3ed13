#pragma once
// Generic access to one entity's table: find, count, create, update, upsert and delete.
// Every call is one blocking round trip (or two for update/upsert); call it from a worker thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/errors.hpp"
#include "model/ids.hpp"
#include "model/query.hpp"
#include "model/statement.hpp"

namespace tavrel::model {

template <class E>
class Repository {
 public:
  explicit Repository(Database& db) : db_(&db) {}

  std::optional<E> find(const std::string& id) const { return find_first(Query<E>(eq(&E::id, id))); }

  // The first row whose `member` equals `value` (meant for unique keys).
  template <class T, class V>
  std::optional<E> find_by(T E::*member, V&& value) const {
    return find_first(Query<E>(eq(member, std::forward<V>(value))));
  }

  std::optional<E> find_first(Query<E> query) const {
    auto rows = find_many(query.limit(1));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
  }

  std::vector<E> find_many(const Query<E>& query = {}) const {
    const auto& table = E::table();
    const auto rows = db_->query(select_statement(table.shape(), query.clauses()), table.shape().slots);
    std::vector<E> out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(entity_of(row));
    return out;
  }

  std::int64_t count(const Query<E>& query = {}) const {
    const auto rows = db_->query(count_statement(E::table().shape(), query.clauses()), {Slot::Integer});
    return rows.empty() ? 0 : rows.front().front().integer;
  }

  // Row counts per value of a text column, over the rows the query's filter passes (one round trip
  // instead of one count per value). Values without rows are absent.
  template <class T>
  std::unordered_map<std::string, std::int64_t> count_by(T E::*member, const Query<E>& query = {}) const {
    const auto& table = E::table();
    const auto rows = db_->query(
        grouped_count_statement(table.shape(), table.column_of(member).sql_name, query.clauses()),
        {Slot::Text, Slot::Integer});
    std::unordered_map<std::string, std::int64_t> out;
    for (const auto& row : rows)
      if (!row[0].null) out.emplace(row[0].text, row[1].integer);
    return out;
  }

  // The row with this id, locked against other writers until the transaction ends (a read that
  // decides a write). In a SQLite transaction begun as Locking the whole store is locked already.
  std::optional<E> find_for_update(const std::string& id) const {
    const auto& table = E::table();
    auto statement = select_statement(table.shape(), Query<E>(eq(&E::id, id)).clauses());
    if (db_->dialect() != Dialect::Sqlite) statement.text += " FOR UPDATE";
    const auto rows = db_->query(statement, table.shape().slots);
    if (rows.empty()) return std::nullopt;
    return entity_of(rows.front());
  }

  bool exists(const std::string& id) const { return count(Query<E>(eq(&E::id, id))) > 0; }

  // Stores a new row. Fills an empty id with a new one, an unset creation time with now and the
  // update time (if the entity has one) with the creation time. Returns the row as stored.
  // Throws UniqueViolation when a unique key is taken.
  E create(E entity) const {
    const auto& table = E::table();
    if (entity.id.empty()) entity.id = new_id();
    if (auto created = table.created()) {
      if (to_ms(entity.*created) == 0) entity.*created = next_creation_time();
      if (auto updated = table.updated()) entity.*updated = entity.*created;
    } else if (auto updated = table.updated()) {
      entity.*updated = next_creation_time();
    }
    db_->execute(insert_statement(table.shape(), values_of(entity)));
    return entity;
  }

  // Writes every field of the row with entity.id and refreshes its update time. Returns false
  // when no such row exists.
  bool update(E& entity) const {
    const auto& table = E::table();
    if (auto updated = table.updated()) entity.*updated = next_creation_time();
    const auto changed = db_->execute(update_statement(table.shape(), values_of(entity)));
    // MySQL counts only rows whose values changed, so zero may still mean "found".
    return changed > 0 || exists(entity.id);
  }

  // Writes only the named fields (and the update time, if the entity has one) of every row passing the
  // query, so concurrent edits of other fields survive; gives how many rows matched. An empty list of
  // assignments changes nothing.
  std::int64_t update_where(const std::vector<Assignment<E>>& assignments, const Query<E>& query) const {
    if (assignments.empty()) return count(query);
    const auto& table = E::table();
    std::vector<std::pair<std::string, SqlValue>> columns;
    for (const auto& a : assignments) columns.emplace_back(a.column, a.value);
    if (auto updated = table.updated()) {
      columns.emplace_back(table.column_of(updated).sql_name, to_ms(next_creation_time()));
    }
    QueryClauses clauses;
    clauses.where = query.clauses().where;
    const auto changed = db_->execute(update_where_statement(table.shape(), std::move(columns), clauses));
    // MySQL counts only rows whose values changed, so zero may still mean "found".
    return changed > 0 ? changed : count(query);
  }

  // update_where() on the row with this id; false when there is no such row.
  bool update_fields(const std::string& id, const std::vector<Assignment<E>>& assignments) const {
    return update_where(assignments, Query<E>(eq(&E::id, id))) > 0;
  }

  // Finds the row whose unique `key` equals fresh.*key: when there is one, applies `change` to it
  // and updates it; otherwise creates `fresh`. A concurrent creation of the same key is
  // resolved by updating the row that won.
  template <class T>
  E upsert(T E::*key, E fresh, const std::function<void(E&)>& change) const {
    for (int attempt = 0;; ++attempt) {
      if (auto existing = find_by(key, fresh.*key)) {
        change(*existing);
        if (update(*existing)) return std::move(*existing);
        continue;  // deleted in between: create it
      }
      try {
        return create(fresh);
      } catch (const UniqueViolation&) {
        if (attempt > 0) throw;
      }
    }
  }

  bool remove(const std::string& id) const {
    return db_->execute(delete_statement(E::table().shape(), Query<E>(eq(&E::id, id)).clauses())) > 0;
  }

  // Deletes every row that passes the query's filter (order and limit are ignored) and
  // returns how many went.
  std::int64_t remove_many(const Query<E>& query) const {
    QueryClauses clauses;
    clauses.where = query.clauses().where;
    return db_->execute(delete_statement(E::table().shape(), clauses));
  }

 protected:
  static E entity_of(const Row& row) {
    E entity{};
    for (std::size_t i = 0; i < row.size(); ++i) E::table().columns()[i].write(entity, row[i]);
    return entity;
  }

  static std::vector<SqlValue> values_of(const E& entity) {
    std::vector<SqlValue> values;
    for (const auto& c : E::table().columns()) values.push_back(c.read(entity));
    return values;
  }

  Database* db_;
};

}  // namespace tavrel::model
