#pragma once
// Describes how an entity struct maps to a table: one Column per stored field, each knowing its
// JSON name, SQL column name and how its value travels to and from the database and JSON.
#include <boost/json/value.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/time.hpp"

namespace tavrel::model {

using StringList = std::vector<std::string>;

// The C++ type a column is read into.
enum class Slot { Text, Integer, Real };

struct SqlNull {};
// A value bound to a statement parameter.
using SqlValue = std::variant<SqlNull, std::string, std::int64_t, double>;

// One column of one fetched row.
struct FetchedValue {
  bool null = false;
  std::string text;
  std::int64_t integer = 0;
  double real = 0;
};

// Returns `f`, or throws StoreError when a column that may not be NULL came back NULL.
const FetchedValue& non_null(const FetchedValue& f);

// How each field type is stored, read and shown in JSON.
template <class T>
struct FieldTraits;

template <>
struct FieldTraits<std::string> {
  static constexpr Slot slot = Slot::Text;
  static SqlValue to_sql(const std::string& v) { return v; }
  static std::string from_sql(const FetchedValue& f) { return non_null(f).text; }
  static boost::json::value to_json(const std::string& v, boost::json::storage_ptr sp) {
    return boost::json::value(boost::json::string_view(v), std::move(sp));
  }
};

template <>
struct FieldTraits<int> {
  static constexpr Slot slot = Slot::Integer;
  static SqlValue to_sql(int v) { return std::int64_t{v}; }
  static int from_sql(const FetchedValue& f) { return static_cast<int>(non_null(f).integer); }
  static boost::json::value to_json(int v, boost::json::storage_ptr sp) { return boost::json::value(v, std::move(sp)); }
};

template <>
struct FieldTraits<double> {
  static constexpr Slot slot = Slot::Real;
  static SqlValue to_sql(double v) { return v; }
  static double from_sql(const FetchedValue& f) { return non_null(f).real; }
  static boost::json::value to_json(double v, boost::json::storage_ptr sp) { return boost::json::value(v, std::move(sp)); }
};

// Booleans are stored as 0 or 1 in every dialect.
template <>
struct FieldTraits<bool> {
  static constexpr Slot slot = Slot::Integer;
  static SqlValue to_sql(bool v) { return std::int64_t{v ? 1 : 0}; }
  static bool from_sql(const FetchedValue& f) { return non_null(f).integer != 0; }
  static boost::json::value to_json(bool v, boost::json::storage_ptr sp) { return boost::json::value(v, std::move(sp)); }
};

// Instants are stored as milliseconds since 1970-01-01 UTC (BIGINT), exact in every dialect.
template <>
struct FieldTraits<Timestamp> {
  static constexpr Slot slot = Slot::Integer;
  static SqlValue to_sql(Timestamp v) { return to_ms(v); }
  static Timestamp from_sql(const FetchedValue& f) { return timestamp_from_ms(non_null(f).integer); }
  static boost::json::value to_json(Timestamp v, boost::json::storage_ptr sp) {
    char text[kIso8601Capacity];
    return boost::json::value(boost::json::string_view(text, write_iso8601(to_ms(v), text)), std::move(sp));
  }
};

// Lists of texts are stored as a JSON array text.
template <>
struct FieldTraits<StringList> {
  static constexpr Slot slot = Slot::Text;
  static SqlValue to_sql(const StringList& v);
  static StringList from_sql(const FetchedValue& f);
  static boost::json::value to_json(const StringList& v, boost::json::storage_ptr sp);
};

template <class T>
struct FieldTraits<std::optional<T>> {
  static constexpr Slot slot = FieldTraits<T>::slot;
  static SqlValue to_sql(const std::optional<T>& v) { return v ? FieldTraits<T>::to_sql(*v) : SqlNull{}; }
  static std::optional<T> from_sql(const FetchedValue& f) {
    if (f.null) return std::nullopt;
    return FieldTraits<T>::from_sql(f);
  }
  static boost::json::value to_json(const std::optional<T>& v, boost::json::storage_ptr sp) {
    return v ? FieldTraits<T>::to_json(*v, std::move(sp)) : boost::json::value(nullptr, std::move(sp));
  }
};

// The part of a table description that doesn't depend on the entity type.
struct TableShape {
  std::string name;
  std::vector<std::string> columns;  // SQL names; the first is the key "id"
  std::vector<Slot> slots;
};

// A stand-in object used to tell members apart by their offset.
template <class E>
const E& probe_object() {
  static const E probe{};
  return probe;
}

template <class E, class T>
std::size_t member_offset(T E::*member) {
  const E& probe = probe_object<E>();
  return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                  reinterpret_cast<const char*>(&probe));
}

std::string snake_case(std::string_view camel);

struct ColumnOptions {
  std::string sql_name;  // default: the field name in snake_case
  bool in_json = true;   // false keeps the field out of every JSON answer (password hashes)
};

inline ColumnOptions hidden_from_json() {
  ColumnOptions o;
  o.in_json = false;
  return o;
}

inline ColumnOptions sql_named(std::string name) {
  ColumnOptions o;
  o.sql_name = std::move(name);
  return o;
}

template <class E>
struct Column {
  std::string field;
  std::string sql_name;
  std::size_t offset = 0;
  Slot slot = Slot::Text;
  bool in_json = true;
  std::function<SqlValue(const E&)> read;
  std::function<void(E&, const FetchedValue&)> write;
  std::function<boost::json::value(const E&, boost::json::storage_ptr)> json;
};

template <class E, class T>
Column<E> column(std::string field, T E::*member, ColumnOptions options = {}) {
  using Traits = FieldTraits<T>;
  Column<E> c;
  c.sql_name = options.sql_name.empty() ? snake_case(field) : options.sql_name;
  c.field = std::move(field);
  c.offset = member_offset(member);
  c.slot = Traits::slot;
  c.in_json = options.in_json;
  c.read = [member](const E& e) { return Traits::to_sql(e.*member); };
  c.write = [member](E& e, const FetchedValue& f) { e.*member = Traits::from_sql(f); };
  c.json = [member](const E& e, boost::json::storage_ptr sp) { return Traits::to_json(e.*member, std::move(sp)); };
  return c;
}

template <class E>
class Table {
 public:
  // `created` is filled on creation when still unset; `updated` is set on creation and update.
  Table(std::string name, std::vector<Column<E>> columns, Timestamp E::*created = nullptr,
        Timestamp E::*updated = nullptr)
      : columns_(std::move(columns)), created_(created), updated_(updated) {
    shape_.name = std::move(name);
    for (const auto& c : columns_) {
      shape_.columns.push_back(c.sql_name);
      shape_.slots.push_back(c.slot);
    }
    if (columns_.empty() || columns_.front().field != "id")
      throw std::logic_error("table " + shape_.name + " must start with its id");
  }

  const TableShape& shape() const { return shape_; }
  const std::string& name() const { return shape_.name; }
  const std::vector<Column<E>>& columns() const { return columns_; }
  Timestamp E::*created() const { return created_; }
  Timestamp E::*updated() const { return updated_; }

  template <class T>
  const Column<E>& column_of(T E::*member) const {
    const std::size_t offset = member_offset(member);
    for (const auto& c : columns_)
      if (c.offset == offset) return c;
    throw std::logic_error("field not stored in table " + shape_.name);
  }

  const Column<E>* find_field(std::string_view field) const {
    for (const auto& c : columns_)
      if (c.field == field) return &c;
    return nullptr;
  }

 private:
  TableShape shape_;
  std::vector<Column<E>> columns_;
  Timestamp E::*created_;
  Timestamp E::*updated_;
};

// The entity as JSON: every stored field by its camelCase name, except hidden ones. The tree is
// made in `sp` (a request's monotonic memory, say).
template <class E>
boost::json::object entity_json(const E& entity, boost::json::storage_ptr sp = {}) {
  const auto& columns = E::table().columns();
  boost::json::object out(columns.size(), sp);
  for (const auto& c : columns)
    if (c.in_json) out.emplace(c.field, c.json(entity, sp));
  return out;
}

}  // namespace tavrel::model
