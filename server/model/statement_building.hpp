#pragma once
// For statements written by hand around a filter (a dialect's full-text search, say): the pieces
// the statement builders of statement.hpp use themselves.
#include "model/query.hpp"
#include "model/statement.hpp"

namespace tavrel::model {

// Appends a bound parameter, or a filter's SQL with its parameters, numbered after those `out` holds.
void append_param(Statement& out, SqlValue value);
void append_condition(Statement& out, const Condition& condition);

}  // namespace tavrel::model
