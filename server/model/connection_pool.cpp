/*
 * Runs SQL through SOCI on a fixed number of connections to PostgreSQL, MySQL or SQLite.
 * ConnectionPool's query and execute take a Lease for one statement, and its SessionDatabase hands
 * the statement to run_query or run_execute, which bind the values, run it and copy the result
 * out. Errors raised there leave as the store's own exceptions. A lost server connection is
 * reopened, if possible, before the error goes up, which lets query try once more.
 */
#include "model/connection_pool.hpp"

#include "base/metrics.hpp"

#include <soci/connection-pool.h>
#include <soci/mysql/soci-mysql.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <deque>
#include <filesystem>

#include "model/errors.hpp"

namespace tavrel::model {
namespace {

// A lease waits this long for a free connection before giving up with an error.
constexpr int kLeaseTimeoutMs = 60'000;

const soci::backend_factory& backend_for(Dialect dialect) {
  switch (dialect) {
    case Dialect::Postgres:
      return soci::postgresql;
    case Dialect::MySql:
      return soci::mysql;
    case Dialect::Sqlite:
      break;
  }
  return soci::sqlite3;
}

// The database's own message, first line only: later lines (PostgreSQL's DETAIL) quote row values.
std::string first_line(const soci::soci_error& e) {
  std::string message = e.get_error_message();
  if (auto end = message.find('\n'); end != std::string::npos) message.resize(end);
  return message;
}

// Reopens a connection that broke; true when it had broken.
bool reconnect_if_lost(soci::session& session) {
  // The result speaks of the state before the call: it is true even when reopening failed, so the
  // caller still reports a lost connection.
  try {
    if (session.is_connected()) return false;
    session.reconnect();
  } catch (const std::exception&) {
    // Still unreachable; the next use tries again.
  }
  return true;
}

// Reopening comes before the throw, so whoever catches ConnectionLost can use the same session
// again if the server is back.
[[noreturn]] void throw_server_error(soci::session& session, const soci::soci_error& e) {
  if (reconnect_if_lost(session)) throw ConnectionLost(first_line(e));
  throw StoreError(first_line(e));
}

// Turns the database library's exceptions into the store's own; call inside a catch block.
[[noreturn]] void rethrow_as_store_error(soci::session& session) {
  try {
    // Throws the current exception again so the handlers below can sort it by type; with no
    // exception in flight this would end the program. The backend-specific types must stand before
    // soci_error, their base, or it would catch them first.
    throw;
  } catch (const StoreError&) {
    throw;
  } catch (const soci::postgresql_soci_error& e) {
    // UniqueViolation must stay distinct from other errors: the insert-or-update loops in
    // account_state.cpp catch it to go round again.
    if (e.sqlstate() == "23505") throw UniqueViolation(first_line(e));
    throw_server_error(session, e);
  } catch (const soci::mysql_soci_error& e) {
    if (e.err_num_ == 1062 || e.err_num_ == 1586) throw UniqueViolation(first_line(e));
    throw_server_error(session, e);
  } catch (const soci::sqlite3_soci_error& e) {
    // SQLite runs inside the process, so this case has no server connection to reopen.
    const std::string message = first_line(e);
    if (message.find("UNIQUE constraint failed") != std::string::npos) throw UniqueViolation(message);
    throw StoreError(message);
  } catch (const soci::soci_error& e) {
    throw_server_error(session, e);
  } catch (const std::exception& e) {
    throw StoreError(e.what());
  }
}

// Holds bound parameter values at stable addresses for the statement's lifetime.
class BoundParams {
 public:
  void bind(soci::statement& statement, const std::vector<SqlValue>& params) {
    for (const auto& param : params) {
      indicators_.push_back(soci::i_ok);
      soci::indicator& ind = indicators_.back();
      if (const auto* text = std::get_if<std::string>(&param)) {
        texts_.push_back(*text);
        statement.exchange(soci::use(texts_.back(), ind));
      } else if (const auto* integer = std::get_if<std::int64_t>(&param)) {
        integers_.push_back(*integer);
        statement.exchange(soci::use(integers_.back(), ind));
      } else if (const auto* real = std::get_if<double>(&param)) {
        reals_.push_back(*real);
        statement.exchange(soci::use(reals_.back(), ind));
      } else {
        // A null still needs a value to point at, so an empty string is bound with its indicator
        // set to null. `ind` refers to the stored element, so the change reaches the statement.
        texts_.emplace_back();
        ind = soci::i_null;
        statement.exchange(soci::use(texts_.back(), ind));
      }
    }
  }

 private:
  // SOCI keeps references to these elements until the statement runs. A deque leaves existing
  // elements in place when it grows at the end; a vector could move them and leave those
  // references dangling.
  std::deque<std::string> texts_;
  std::deque<long long> integers_;
  std::deque<double> reals_;
  std::deque<soci::indicator> indicators_;
};

std::vector<Row> run_query(soci::session& session, const Statement& statement,
                           const std::vector<Slot>& slots) {
  try {
    soci::statement st(session);
    st.alloc();
    BoundParams params;
    params.bind(st, statement.params);
    const std::size_t n = slots.size();
    // SOCI writes every fetched row into these same buffers, so they get their full size here and
    // must not be resized later.
    std::vector<std::string> texts(n);
    std::vector<long long> integers(n);
    std::vector<double> reals(n);
    std::vector<soci::indicator> indicators(n, soci::i_ok);
    for (std::size_t i = 0; i < n; ++i) {
      switch (slots[i]) {
        case Slot::Text:
          st.exchange(soci::into(texts[i], indicators[i]));
          break;
        case Slot::Integer:
          st.exchange(soci::into(integers[i], indicators[i]));
          break;
        case Slot::Real:
          st.exchange(soci::into(reals[i], indicators[i]));
          break;
      }
    }
    st.prepare(statement.text, soci::details::st_one_time_query);
    // Ties the registered values and buffers to the prepared statement, so it must follow both
    // prepare and all the exchange calls.
    st.define_and_bind();
    std::vector<Row> rows;
    // execute(true) already fetches the first row, so fetch() starts at the second; an empty
    // result ends the loop at once.
    for (bool got = st.execute(true); got; got = st.fetch()) {
      Row row(n);
      for (std::size_t i = 0; i < n; ++i) {
        row[i].null = indicators[i] == soci::i_null;
        if (row[i].null) continue;
        // Only the buffer matching the column's slot was filled; the other two still hold an empty
        // string or 0.
        row[i].text = texts[i];
        row[i].integer = integers[i];
        row[i].real = reals[i];
      }
      rows.push_back(std::move(row));
    }
    return rows;
  } catch (...) {
    rethrow_as_store_error(session);
  }
}

std::int64_t run_execute(soci::session& session, const Statement& statement) {
  try {
    soci::statement st(session);
    st.alloc();
    BoundParams params;
    params.bind(st, statement.params);
    st.prepare(statement.text, soci::details::st_one_time_query);
    st.define_and_bind();
    st.execute(true);
    // Callers steer by this count: update_or_insert inserts when it is 0.
    return st.get_affected_rows();
  } catch (...) {
    rethrow_as_store_error(session);
  }
}

// Per-connection settings that the connection string can't carry.
void prepare_session(soci::session& session, Dialect dialect) {
  switch (dialect) {
    case Dialect::Sqlite:
      run_execute(session, {"PRAGMA foreign_keys = ON", {}});
      // Set before the journal mode, because that change may itself have to wait for a lock held
      // by another connection.
      run_execute(session, {"PRAGMA busy_timeout = 10000", {}});
      run_query(session, {"PRAGMA journal_mode = WAL", {}}, {Slot::Text});
      run_execute(session, {"PRAGMA synchronous = NORMAL", {}});
      break;
    case Dialect::MySql:  // the server default (strict mode, InnoDB) is what the schema needs
    case Dialect::Postgres:
      break;
  }
}

}  // namespace

std::vector<Row> SessionDatabase::query(const Statement& statement, const std::vector<Slot>& slots) {
  return run_query(session_, statement, slots);
}

std::int64_t SessionDatabase::execute(const Statement& statement) {
  return run_execute(session_, statement);
}

ConnectionPool::ConnectionPool(ConnectionTarget target, std::size_t size)
    : target_(std::move(target)), size_(size == 0 ? 1 : size) {
  if (target_.dialect == Dialect::Sqlite) {
    // SQLite can create the database file but not its folder. A bare file name has an empty parent
    // path and needs none.
    const auto folder = std::filesystem::path(target_.sqlite_path).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) throw StoreError("cannot create the database folder " + folder.string() + ": " + ec.message());
  }
  pool_ = std::make_unique<soci::connection_pool>(size_);
  for (std::size_t i = 0; i < size_; ++i) {
    soci::session& session = pool_->at(i);
    try {
      session.open(backend_for(target_.dialect), target_.connect_string);
    } catch (const soci::soci_error& e) {
      throw StoreError("cannot connect to " + target_.display + ": " + first_line(e));
    }
    prepare_session(session, target_.dialect);
  }
}

// Defined here because the header only declares soci::connection_pool, and unique_ptr needs the
// full type to delete it.
ConnectionPool::~ConnectionPool() = default;

// Don't call the pool's own query or execute while holding a Lease: they need a second connection,
// and in a pool of one that wait ends in the timeout error.
ConnectionPool::Lease::Lease(ConnectionPool& pool) : pool_(pool) {
  if (!pool_.pool_->try_lease(position_, kLeaseTimeoutMs)) {
    metrics::process().store_lease_timeouts.add();
    throw StoreError("no database connection became free in time");
  }
  metrics::process().store_connections_in_use.add();
  try {
    database_ = std::make_unique<SessionDatabase>(pool_.pool_->at(position_), pool_.target_.dialect);
  } catch (...) {
    // The destructor doesn't run when a constructor throws, so the count and the connection are
    // given back here.
    metrics::process().store_connections_in_use.sub();
    pool_.pool_->give_back(position_);
    throw;
  }
}

ConnectionPool::Lease::~Lease() {
  metrics::process().store_connections_in_use.sub();
  pool_.pool_->give_back(position_);
}

std::vector<Row> ConnectionPool::query(const Statement& statement, const std::vector<Slot>& slots) {
  // One lease covers both tries, so the second runs on the session that was just reopened; if that
  // fails too, the error goes to the caller.
  Lease lease(*this);
  try {
    return lease.database().query(statement, slots);
  } catch (const ConnectionLost&) {
    // A read is safe to repeat on the reopened connection (after a database restart, say).
    return lease.database().query(statement, slots);
  }
}

std::int64_t ConnectionPool::execute(const Statement& statement) {
  Lease lease(*this);
  // Not repeated after a lost connection, unlike a read: the write may already have taken effect,
  // and an increment would then count twice.
  return lease.database().execute(statement);
}

}  // namespace tavrel::model
