#pragma once
// SQL text with its bound parameters, built from table descriptions and queries, and the
// database interface that runs it.
#include <cstdint>
#include <string>
#include <vector>

#include "model/database_url.hpp"
#include "model/query.hpp"
#include "model/table.hpp"

namespace tavrel::model {

struct Statement {
  std::string text;  // parameters appear as :p0, :p1, ... in the order of `params`
  std::vector<SqlValue> params;
};

Statement select_statement(const TableShape& table, const QueryClauses& query);
Statement count_statement(const TableShape& table, const QueryClauses& query);
// "SELECT column, COUNT(*) ... GROUP BY column" over the rows the query's filter passes.
Statement grouped_count_statement(const TableShape& table, const std::string& column, const QueryClauses& query);
Statement delete_statement(const TableShape& table, const QueryClauses& query);
// `values` holds one value per column, in the table's column order.
Statement insert_statement(const TableShape& table, std::vector<SqlValue> values);
// Sets the named columns (and no others) in every row that passes the query's filter.
Statement update_where_statement(const TableShape& table, std::vector<std::pair<std::string, SqlValue>> assignments,
                                 const QueryClauses& query);
// Sets every column but the key to `values` (one per column, the key first) in the row with that key.
Statement update_statement(const TableShape& table, std::vector<SqlValue> values);

using Row = std::vector<FetchedValue>;

// Where statements run: a connection from the pool, or the one connection of a transaction.
// Implementations translate failures into StoreError / UniqueViolation.
class Database {
 public:
  virtual ~Database() = default;
  virtual Dialect dialect() const = 0;
  // Rows of a query; each row has one value per entry of `slots`, read as that slot's type.
  virtual std::vector<Row> query(const Statement& statement, const std::vector<Slot>& slots) = 0;
  // Runs a statement that returns no rows; gives the number of rows it changed.
  virtual std::int64_t execute(const Statement& statement) = 0;
};

}  // namespace tavrel::model
