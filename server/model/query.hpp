#pragma once
// Typed filters and queries over entity fields. Fields are named by member pointer
// (&CourseEnrollment::studentId), so a misspelt field doesn't compile; values are always bound
// as statement parameters.
//
//   Query<Material>(eq(&Material::studentId, uid) || in(&Material::courseId, course_ids))
//   Query<FocusSession>(eq(&FocusSession::userId, uid)).order_by(&FocusSession::createdAt, Order::Desc)
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/table.hpp"

namespace tavrel::model {

// A filter in dialect-free form; built through the typed helpers below.
struct Condition {
  enum class Op { Eq, Ne, Lt, Le, Gt, Ge, In, IsNull, NotNull, And, Or, InSelect, Contains };
  Op op = Op::And;
  std::string column;
  std::vector<SqlValue> values;
  std::vector<Condition> children;  // And, Or; InSelect: the inner filter (may be empty)
  std::string inner_table;          // InSelect: column IN (SELECT inner_column FROM inner_table ...)
  std::string inner_column;
};

enum class Order { Asc, Desc };

// A query without its entity type: what the SQL builder needs.
struct QueryClauses {
  std::optional<Condition> where;
  std::vector<std::pair<std::string, Order>> order;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;
};

// A filter on rows of E.
template <class E>
struct Filter {
  Condition condition;
};

namespace detail {

template <class E, class T>
const std::string& column_name(T E::*member) {
  return E::table().column_of(member).sql_name;
}

template <class T, class V>
SqlValue sql_value(V&& value) {
  return FieldTraits<T>::to_sql(T(std::forward<V>(value)));
}

template <class E, class T, class V>
Filter<E> compare(Condition::Op op, T E::*member, V&& value) {
  Condition c;
  c.op = op;
  c.column = column_name(member);
  c.values.push_back(sql_value<T>(std::forward<V>(value)));
  return {std::move(c)};
}

template <class E>
Filter<E> combine(Condition::Op op, Filter<E> a, Filter<E> b) {
  Condition c;
  c.op = op;
  c.children.push_back(std::move(a.condition));
  c.children.push_back(std::move(b.condition));
  return {std::move(c)};
}

}  // namespace detail

// field = value; comparing with an empty optional (std::nullopt) means "is null".
template <class E, class T, class V>
Filter<E> eq(T E::*member, V&& value) {
  Filter<E> f = detail::compare(Condition::Op::Eq, member, std::forward<V>(value));
  if (std::holds_alternative<SqlNull>(f.condition.values.front())) {
    f.condition.op = Condition::Op::IsNull;
    f.condition.values.clear();
  }
  return f;
}

template <class E, class T, class V>
Filter<E> ne(T E::*member, V&& value) {
  Filter<E> f = detail::compare(Condition::Op::Ne, member, std::forward<V>(value));
  if (std::holds_alternative<SqlNull>(f.condition.values.front())) {
    f.condition.op = Condition::Op::NotNull;
    f.condition.values.clear();
  }
  return f;
}

template <class E, class T, class V>
Filter<E> lt(T E::*member, V&& value) {
  return detail::compare(Condition::Op::Lt, member, std::forward<V>(value));
}
template <class E, class T, class V>
Filter<E> le(T E::*member, V&& value) {
  return detail::compare(Condition::Op::Le, member, std::forward<V>(value));
}
template <class E, class T, class V>
Filter<E> gt(T E::*member, V&& value) {
  return detail::compare(Condition::Op::Gt, member, std::forward<V>(value));
}
template <class E, class T, class V>
Filter<E> ge(T E::*member, V&& value) {
  return detail::compare(Condition::Op::Ge, member, std::forward<V>(value));
}

// from <= field <= to
template <class E, class T, class V, class W>
Filter<E> between(T E::*member, V&& from, W&& to) {
  return detail::combine(Condition::Op::And, ge(member, std::forward<V>(from)),
                         le(member, std::forward<W>(to)));
}

// field is one of `values`; an empty list matches no row.
template <class E, class T, class V>
Filter<E> in(T E::*member, const std::vector<V>& values) {
  Condition c;
  c.op = Condition::Op::In;
  c.column = detail::column_name(member);
  for (const auto& v : values) c.values.push_back(detail::sql_value<T>(v));
  return {std::move(c)};
}

template <class E, class T, class V>
Filter<E> in(T E::*member, std::initializer_list<V> values) {
  return in(member, std::vector<V>(values));
}

template <class E, class T>
Filter<E> is_null(T E::*member) {
  return {Condition{Condition::Op::IsNull, detail::column_name(member), {}, {}, {}, {}}};
}

template <class E, class T>
Filter<E> not_null(T E::*member) {
  return {Condition{Condition::Op::NotNull, detail::column_name(member), {}, {}, {}, {}}};
}

// The LIKE pattern that matches texts holding `needle` anywhere: ASCII letters in lower case, and the
// pattern characters %, _ and the escape character ! escaped, so they match only themselves.
inline std::string contains_pattern(std::string_view needle) {
  std::string out = "%";
  for (char c : needle) {
    if (c == '%' || c == '_' || c == '!') out += '!';
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  out += '%';
  return out;
}

// The text field holds `needle`, ignoring the case of ASCII letters; a NULL field never matches.
template <class E, class T>
Filter<E> contains(T E::*member, std::string_view needle) {
  Condition c;
  c.op = Condition::Op::Contains;
  c.column = detail::column_name(member);
  c.values.push_back(contains_pattern(needle));
  return {std::move(c)};
}

// field matches `inner_member` of at least one row of R that passes `inner`, e.g. the groups
// the caller belongs to: in_related(&Group::id, &GroupMember::groupId, eq(&GroupMember::studentId, uid)).
template <class E, class T, class R, class U>
Filter<E> in_related(T E::*member, U R::*inner_member,
                     std::type_identity_t<std::optional<Filter<R>>> inner = std::nullopt) {
  Condition c;
  c.op = Condition::Op::InSelect;
  c.column = detail::column_name(member);
  c.inner_table = R::table().name();
  c.inner_column = detail::column_name(inner_member);
  if (inner) c.children.push_back(std::move(inner->condition));
  return {std::move(c)};
}

template <class E>
Filter<E> operator&&(Filter<E> a, Filter<E> b) {
  return detail::combine(Condition::Op::And, std::move(a), std::move(b));
}

template <class E>
Filter<E> operator||(Filter<E> a, Filter<E> b) {
  return detail::combine(Condition::Op::Or, std::move(a), std::move(b));
}

// One column set to one value by an update that writes only the fields it names.
template <class E>
struct Assignment {
  std::string column;
  SqlValue value;
};

template <class E, class T, class V>
Assignment<E> set(T E::*member, V&& value) {
  return {detail::column_name(member), detail::sql_value<T>(std::forward<V>(value))};
}

template <class E>
class Query {
 public:
  Query() = default;
  Query(Filter<E> filter) { where(std::move(filter)); }  // NOLINT: a filter is a query

  // Adds a filter; several are combined with AND.
  Query& where(Filter<E> filter) {
    if (clauses_.where) {
      clauses_.where = detail::combine(Condition::Op::And, Filter<E>{std::move(*clauses_.where)}, std::move(filter))
                        .condition;
    } else {
      clauses_.where = std::move(filter.condition);
    }
    return *this;
  }

  template <class T>
  Query& order_by(T E::*member, Order order = Order::Asc) {
    clauses_.order.emplace_back(detail::column_name(member), order);
    return *this;
  }

  Query& limit(std::int64_t count) {
    clauses_.limit = count;
    return *this;
  }

  Query& offset(std::int64_t count) {
    clauses_.offset = count;
    return *this;
  }

  const QueryClauses& clauses() const { return clauses_; }

 private:
  QueryClauses clauses_;
};

}  // namespace tavrel::model
