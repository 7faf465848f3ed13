#pragma once
// Versioned schema changes. Each migration is a list of SQL statements rendered for one
// dialect; the store records applied versions in the table schema_migrations.
#include <string>
#include <vector>

#include "model/database_url.hpp"

namespace tavrel::model {

struct Migration {
  int version = 0;
  std::string name;
  std::vector<std::string> statements;
};

// Text comparison rules of MySQL-family tables: exact, case- and trailing-space-sensitive.
enum class MySqlFlavor { MariaDb, MySql };

// All migrations in version order, rendered for `dialect`.
std::vector<Migration> migrations_for(Dialect dialect, MySqlFlavor flavor = MySqlFlavor::MariaDb);

}  // namespace tavrel::model
