#include "model/database_url.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <algorithm>
#include <array>

#include "model/errors.hpp"

namespace tavrel::model {
namespace {

// Quotes a value for a "key=value" connection string: single quotes, with backslash escapes
// for quotes and backslashes (the form both libpq and the MySQL backend read).
std::string quoted(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  out += '\'';
  return out;
}

void add(std::string& out, std::string_view key, std::string_view value) {
  if (!out.empty()) out += ' ';
  out += key;
  out += '=';
  out += quoted(value);
}

ConnectionTarget sqlite_target(std::string_view url) {
  std::string_view path = url.substr(5);  // after "file:"
  if (path.starts_with("//")) path.remove_prefix(2);
  if (auto query = path.find('?'); query != std::string_view::npos) path = path.substr(0, query);
  if (path.empty()) throw StoreError("DATABASE_URL names no SQLite file");
  // The SQLite connection string quotes the path in double quotes and has no escape for them.
  if (path.find('"') != std::string_view::npos)
    throw StoreError("the SQLite file path must not contain a double quote");
  ConnectionTarget target;
  target.dialect = Dialect::Sqlite;
  target.sqlite_path = std::string(path);
  target.connect_string = "db=\"" + std::string(path) + "\" timeout=10";
  target.display = std::string(url);
  return target;
}

// Options passed through from the URL's query, per dialect; anything else is refused so that a
// typo is reported instead of silently ignored.
bool allowed_option(Dialect dialect, std::string_view key) {
  static constexpr std::array<std::string_view, 7> kPostgres = {
      "sslmode", "sslrootcert", "sslcert", "sslkey", "connect_timeout", "application_name", "host"};
  static constexpr std::array<std::string_view, 7> kMySql = {
      "unix_socket", "sslca", "sslcert", "sslkey", "connect_timeout", "read_timeout", "write_timeout"};
  if (dialect == Dialect::Postgres)
    return std::find(kPostgres.begin(), kPostgres.end(), key) != kPostgres.end();
  return std::find(kMySql.begin(), kMySql.end(), key) != kMySql.end();
}

std::string masked(const boost::urls::url_view& url) {
  std::string out = std::string(url.scheme()) + "://";
  if (url.has_userinfo()) {
    out += std::string(url.encoded_user());
    if (url.has_password()) out += ":***";
    out += '@';
  }
  out += std::string(url.encoded_host_and_port());
  out += std::string(url.encoded_path());
  return out;
}

ConnectionTarget server_target(std::string_view text, Dialect dialect) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) throw StoreError("DATABASE_URL is not a valid URL");
  const boost::urls::url_view url = *parsed;

  ConnectionTarget target;
  target.dialect = dialect;
  target.display = masked(url);

  const auto segments = url.segments();
  const std::string database = segments.size() == 1 ? std::string(*segments.begin()) : std::string();
  if (database.empty()) throw StoreError("DATABASE_URL must name one database: " + target.display);

  std::string& out = target.connect_string;
  const bool postgres = dialect == Dialect::Postgres;
  if (!url.host_address().empty()) add(out, "host", url.host_address());
  if (url.has_port()) add(out, "port", url.port());
  add(out, postgres ? "dbname" : "db", database);
  if (url.has_userinfo() && !url.user().empty()) add(out, "user", url.user());
  if (url.has_password()) add(out, "password", url.password());
  if (postgres) {
    add(out, "client_encoding", "UTF8");
    // Keep the server's notices ("table does not exist, skipping") off standard error.
    add(out, "options", "-c client_min_messages=warning");
  } else {
    add(out, "charset", "utf8mb4");
  }
  for (const auto& param : url.params()) {
    if (!allowed_option(dialect, param.key))
      throw StoreError("DATABASE_URL has an unknown option \"" + std::string(param.key) + "\"");
    add(out, param.key, param.value);
  }
  return target;
}

}  // namespace

const char* dialect_name(Dialect dialect) {
  switch (dialect) {
    case Dialect::Sqlite:
      return "sqlite";
    case Dialect::Postgres:
      return "postgresql";
    case Dialect::MySql:
      return "mysql";
  }
  return "unknown";
}

ConnectionTarget parse_database_url(std::string_view url) {
  if (url.starts_with("file:")) return sqlite_target(url);
  if (url.starts_with("postgresql://") || url.starts_with("postgres://"))
    return server_target(url, Dialect::Postgres);
  if (url.starts_with("mysql://") || url.starts_with("mariadb://")) return server_target(url, Dialect::MySql);
  throw StoreError("DATABASE_URL must start with file:, postgresql:// or mysql://");
}

}  // namespace tavrel::model
