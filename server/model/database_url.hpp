#pragma once
// Turns DATABASE_URL into what the database library needs to connect.
#include <string>
#include <string_view>

namespace tavrel::model {

enum class Dialect { Sqlite, Postgres, MySql };

inline constexpr std::string_view kDefaultDatabaseUrl = "file:./data/tavrel.db";

struct ConnectionTarget {
  Dialect dialect = Dialect::Sqlite;
  std::string connect_string;  // for the database library; holds the password, never log it
  std::string sqlite_path;     // the database file, for SQLite only
  std::string display;         // the URL with the password masked, fit for logs and errors
};

// Accepts "file:PATH" (SQLite; "file://" also works), "postgresql://" or "postgres://" and
// "mysql://" or "mariadb://" URLs of the form scheme://user:password@host:port/database?options.
// User, password and database name are percent-decoded. Throws StoreError on anything else.
ConnectionTarget parse_database_url(std::string_view url);

const char* dialect_name(Dialect dialect);

}  // namespace tavrel::model
