/*
 * Turns conditions, query clauses and table shapes into SQL text with numbered placeholders. A
 * builder writes the fixed part of its statement and, where a query filters the rows, calls
 * add_where, which hands the condition tree to the recursive add_condition. Within one call a
 * single Statement grows from left to right, so text and parameters are added in the same order.
 * Values go in as bound parameters, while table and column names are copied into the text as they
 * are.
 */
#include "model/statement.hpp"

#include <limits>

#include "model/statement_building.hpp"

namespace tavrel::model {
namespace {

void add_param(Statement& out, SqlValue value) {
  // The number is the parameter count before the push, so it equals the value's index: with two
  // parameters held, the next is :p2 and lands in params[2].
  out.text += ":p" + std::to_string(out.params.size());
  out.params.push_back(std::move(value));
}

const char* comparison(Condition::Op op) {
  switch (op) {
    case Condition::Op::Eq:
      return " = ";
    case Condition::Op::Ne:
      return " <> ";
    case Condition::Op::Lt:
      return " < ";
    case Condition::Op::Le:
      return " <= ";
    case Condition::Op::Gt:
      return " > ";
    case Condition::Op::Ge:
      return " >= ";
    default:
      return nullptr;
  }
}

void add_condition(Statement& out, const Condition& c) {
  using Op = Condition::Op;
  switch (c.op) {
    case Op::And:
    case Op::Or: {
      // An empty AND holds for every row and an empty OR for none, which keeps the SQL valid
      // without children.
      if (c.children.empty()) {
        out.text += c.op == Op::And ? "1 = 1" : "1 = 0";
        return;
      }
      // The parentheses keep the tree's grouping whatever SQL's precedence: a AND (b OR c) stays
      // that way when nested.
      out.text += '(';
      for (std::size_t i = 0; i < c.children.size(); ++i) {
        if (i > 0) out.text += c.op == Op::And ? " AND " : " OR ";
        add_condition(out, c.children[i]);
      }
      out.text += ')';
      return;
    }
    case Op::In: {
      // No value can match an empty list, and an empty IN () is a syntax error in some dialects.
      if (c.values.empty()) {
        out.text += "1 = 0";
        return;
      }
      out.text += c.column + " IN (";
      for (std::size_t i = 0; i < c.values.size(); ++i) {
        if (i > 0) out.text += ", ";
        add_param(out, c.values[i]);
      }
      out.text += ')';
      return;
    }
    case Op::IsNull:
      out.text += c.column + " IS NULL";
      return;
    case Op::NotNull:
      out.text += c.column + " IS NOT NULL";
      return;
    // Only the column is lowercased here, so the pattern has to arrive in lower case, with its
    // wildcards in place.
    case Op::Contains:
      // The pattern is a bound parameter; "!" escapes its wildcards in every dialect.
      out.text += "LOWER(" + c.column + ") LIKE ";
      add_param(out, c.values.front());
      out.text += " ESCAPE '!'";
      return;
    case Op::InSelect:
      out.text += c.column + " IN (SELECT " + c.inner_column + " FROM " + c.inner_table;
      // The inner filter is the first child and writes into the same Statement, so its parameters
      // continue the outer numbering.
      if (!c.children.empty()) {
        out.text += " WHERE ";
        add_condition(out, c.children.front());
      }
      out.text += ')';
      return;
    default:
      out.text += c.column;
      out.text += comparison(c.op);
      add_param(out, c.values.front());
      return;
  }
}

void add_where(Statement& out, const QueryClauses& query) {
  if (!query.where) return;
  out.text += " WHERE ";
  add_condition(out, *query.where);
}

std::string column_list(const TableShape& table) {
  std::string out;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) out += ", ";
    out += table.columns[i];
  }
  return out;
}

}  // namespace

void append_param(Statement& out, SqlValue value) { add_param(out, std::move(value)); }

void append_condition(Statement& out, const Condition& condition) { add_condition(out, condition); }

Statement select_statement(const TableShape& table, const QueryClauses& query) {
  Statement out;
  out.text = "SELECT " + column_list(table) + " FROM " + table.name;
  add_where(out, query);
  for (std::size_t i = 0; i < query.order.size(); ++i) {
    out.text += i == 0 ? " ORDER BY " : ", ";
    out.text += query.order[i].first;
    out.text += query.order[i].second == Order::Desc ? " DESC" : " ASC";
  }
  // An offset of 20 without a limit gives LIMIT :p0 OFFSET :p1, with the largest 64-bit integer as
  // :p0, which in effect means no limit.
  if (query.limit || query.offset) {
    // Every dialect accepts OFFSET only after a LIMIT.
    out.text += " LIMIT ";
    add_param(out, query.limit.value_or(std::numeric_limits<std::int64_t>::max()));
    if (query.offset) {
      out.text += " OFFSET ";
      add_param(out, *query.offset);
    }
  }
  return out;
}

Statement count_statement(const TableShape& table, const QueryClauses& query) {
  Statement out;
  out.text = "SELECT COUNT(*) FROM " + table.name;
  add_where(out, query);
  return out;
}

Statement grouped_count_statement(const TableShape& table, const std::string& column, const QueryClauses& query) {
  Statement out;
  out.text = "SELECT " + column + ", COUNT(*) FROM " + table.name;
  // Only the filter counts here. Rows where the column is NULL form a group of their own, which
  // Repository::count_by leaves out.
  QueryClauses filter;
  filter.where = query.where;
  add_where(out, filter);
  out.text += " GROUP BY " + column;
  return out;
}

Statement delete_statement(const TableShape& table, const QueryClauses& query) {
  Statement out;
  out.text = "DELETE FROM " + table.name;
  // Without a filter no WHERE is written and the statement deletes every row of the table.
  add_where(out, query);
  return out;
}

Statement insert_statement(const TableShape& table, std::vector<SqlValue> values) {
  Statement out;
  out.text = "INSERT INTO " + table.name + " (" + column_list(table) + ") VALUES (";
  // Values pair with the column list by position, so there must be exactly one per column.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.text += ", ";
    add_param(out, std::move(values[i]));
  }
  out.text += ')';
  return out;
}

Statement update_where_statement(const TableShape& table, std::vector<std::pair<std::string, SqlValue>> assignments,
                                 const QueryClauses& query) {
  Statement out;
  out.text = "UPDATE " + table.name + " SET ";
  // Needs at least one assignment, or SET would stand empty; Repository::update_where returns
  // early for that case. Two assignments take :p0 and :p1, and the filter starts at :p2.
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    if (i > 0) out.text += ", ";
    out.text += assignments[i].first + " = ";
    add_param(out, std::move(assignments[i].second));
  }
  add_where(out, query);
  return out;
}

Statement update_statement(const TableShape& table, std::vector<SqlValue> values) {
  Statement out;
  out.text = "UPDATE " + table.name + " SET ";
  // Starts at 1 because column 0 is the key. It is bound last, so the values {id, name, subject}
  // become name = :p0, subject = :p1 WHERE id = :p2.
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (i > 1) out.text += ", ";
    out.text += table.columns[i] + " = ";
    add_param(out, std::move(values[i]));
  }
  out.text += " WHERE " + table.columns.front() + " = ";
  add_param(out, std::move(values.front()));
  return out;
}

}  // namespace tavrel::model
