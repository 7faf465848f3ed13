#pragma once
// Errors the store reports to its callers.
#include <stdexcept>
#include <string>

namespace tavrel::model {

// Any failure of the store: unreachable database, violated reference, bad configuration.
// Messages never carry bound values (they may hold password hashes or personal data).
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A write collided with a unique key (for example a second account with the same e-mail);
// endpoints answer it with 409.
class UniqueViolation : public StoreError {
 public:
  using StoreError::StoreError;
};

// The connection to the database broke during a statement (it was reopened for the next one);
// a write may or may not have taken effect.
class ConnectionLost : public StoreError {
 public:
  using StoreError::StoreError;
};

}  // namespace tavrel::model
