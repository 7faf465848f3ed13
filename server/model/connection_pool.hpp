#pragma once
// The database connections behind a Store (internal to the model library).
#include <cstddef>
#include <memory>

#include "model/database_url.hpp"
#include "model/statement.hpp"

namespace soci {
class session;
class connection_pool;
}  // namespace soci

namespace tavrel::model {

// Runs statements on one given connection (a transaction or a migration run).
class SessionDatabase : public Database {
 public:
  SessionDatabase(soci::session& session, Dialect dialect) : session_(session), dialect_(dialect) {}
  Dialect dialect() const override { return dialect_; }
  std::vector<Row> query(const Statement& statement, const std::vector<Slot>& slots) override;
  std::int64_t execute(const Statement& statement) override;
  soci::session& session() { return session_; }

 private:
  soci::session& session_;
  Dialect dialect_;
};

class ConnectionPool : public Database {
 public:
  // Opens `size` connections; throws StoreError when the database can't be reached.
  ConnectionPool(ConnectionTarget target, std::size_t size);
  ~ConnectionPool() override;

  const ConnectionTarget& target() const { return target_; }
  Dialect dialect() const override { return target_.dialect; }

  // Each statement runs on a connection leased for it alone.
  std::vector<Row> query(const Statement& statement, const std::vector<Slot>& slots) override;
  std::int64_t execute(const Statement& statement) override;

  // A connection held for a series of statements, given back when the lease ends.
  class Lease {
   public:
    explicit Lease(ConnectionPool& pool);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SessionDatabase& database() { return *database_; }

   private:
    ConnectionPool& pool_;
    std::size_t position_;
    std::unique_ptr<SessionDatabase> database_;
  };

 private:
  ConnectionTarget target_;
  std::size_t size_;
  std::unique_ptr<soci::connection_pool> pool_;
};

}  // namespace tavrel::model
