#pragma once
// Shell commands by family and name, and the checks every call from page code passes first.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "bridge/permissions.hpp"

namespace tavrel::shell {

// A command's failure; its text goes back to the page as the call's error.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Who is calling: the window's label and whether its content is the app's own.
struct Caller {
  std::string window_label;
  bool local_content = false;
};

using CommandHandler = std::function<boost::json::value(const Caller&, const boost::json::object& args)>;

struct CommandOutcome {
  bool ok = false;
  boost::json::value value;  // the result when ok
  std::string error;         // the refusal or failure text otherwise
};

class CommandRegistry {
 public:
  explicit CommandRegistry(const PermissionSet& permissions) : permissions_(permissions) {}

  void add(std::string family, std::string name, CommandHandler handler);

  // `call` is {"family": "...", "command": "...", "args": {...}} as the page sends it. Refused calls and
  // granted commands this platform cannot carry out fail with a clear text; nothing throws.
  CommandOutcome dispatch(const Caller& caller, const boost::json::value& call) const;

 private:
  const PermissionSet& permissions_;
  std::map<std::pair<std::string, std::string>, CommandHandler, std::less<>> handlers_;
};

// Argument readers: a missing or mistyped argument fails with "missing argument: <name>" or
// "argument <name> must be a <type>".
std::string string_arg(const boost::json::object& args, std::string_view name);
double number_arg(const boost::json::object& args, std::string_view name);
std::uint64_t id_arg(const boost::json::object& args, std::string_view name);
const boost::json::array& array_arg(const boost::json::object& args, std::string_view name);

}  // namespace tavrel::shell
