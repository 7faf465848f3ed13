/*
 * Routes a page's call to the handler stored under its family and name. The call's shape is
 * checked first, then the permission, then whether a handler exists, and last its args; failures
 * come back as text in the outcome. Handlers read their arguments through the helpers at the end,
 * whose CommandError dispatch turns into that text.
 */
#include "bridge/command_registry.hpp"

#include <cmath>

namespace tavrel::shell {

namespace {

const boost::json::value& required(const boost::json::object& args, std::string_view name) {
  // An explicit null counts as missing, so the type checks in the readers see only real values.
  const auto* value = args.if_contains(name);
  if (!value || value->is_null()) throw CommandError("missing argument: " + std::string(name));
  return *value;
}

[[noreturn]] void wrong_type(std::string_view name, std::string_view type) {
  throw CommandError("argument " + std::string(name) + " must be a " + std::string(type));
}

}  // namespace

void CommandRegistry::add(std::string family, std::string name, CommandHandler handler) {
  // Adding the same family and name again replaces the earlier handler.
  handlers_[{std::move(family), std::move(name)}] = std::move(handler);
}

CommandOutcome CommandRegistry::dispatch(const Caller& caller, const boost::json::value& call) const {
  const auto* object = call.if_object();
  const auto* family = object ? object->if_contains("family") : nullptr;
  const auto* command = object ? object->if_contains("command") : nullptr;
  if (!family || !family->is_string() || !command || !command->is_string()) {
    return {false, nullptr, "malformed command call: expected {family, command, args}"};
  }
  const std::string_view family_name = family->get_string();
  const std::string_view command_name = command->get_string();
  // Permission comes before the lookup, so a refused call gets the refusal text whether or not a
  // handler exists.
  const auto verdict =
      permissions_.check(caller.window_label, caller.local_content, family_name, command_name);
  if (verdict != PermissionSet::Verdict::allowed) {
    return {false, nullptr, refusal_message(verdict, family_name, command_name)};
  }
  const auto handler = handlers_.find(std::pair{std::string(family_name), std::string(command_name)});
  if (handler == handlers_.end()) {
    return {false, nullptr,
            "command " + std::string(family_name) + "." + std::string(command_name) +
                " is unsupported on this platform"};
  }
  // Absent or null args become this empty object, so a handler that needs an argument reports it
  // as missing. It is static because handlers take args by reference.
  static const boost::json::object no_args;
  const auto* args = object->if_contains("args");
  if (args && !args->is_null() && !args->is_object()) return {false, nullptr, "args must be an object"};
  try {
    return {true, handler->second(caller, args && args->is_object() ? args->get_object() : no_args), {}};
  } catch (const CommandError& failure) {
    // CommandError must be caught before its base std::exception: its text goes out unchanged,
    // while others gain a prefix such as "command event.emit failed: ".
    return {false, nullptr, failure.what()};
  } catch (const std::exception& failure) {
    return {false, nullptr,
            "command " + std::string(family_name) + "." + std::string(command_name) +
                " failed: " + failure.what()};
  }
}

std::string string_arg(const boost::json::object& args, std::string_view name) {
  const auto& value = required(args, name);
  if (!value.is_string()) wrong_type(name, "string");
  return std::string(value.get_string());
}

double number_arg(const boost::json::object& args, std::string_view name) {
  const auto& value = required(args, name);
  if (!value.is_number()) wrong_type(name, "number");
  const double number = value.to_number<double>();
  if (!std::isfinite(number)) wrong_type(name, "finite number");
  return number;
}

std::uint64_t id_arg(const boost::json::object& args, std::string_view name) {
  const double number = number_arg(args, name);
  // Ids arrive as doubles, which hold every whole number exactly up to this limit; beyond it two
  // ids could merge into one. So 2.0 passes, while -1 and 2.5 are rejected.
  if (number < 0 || number != std::floor(number) || number > 9007199254740991.0)
    wrong_type(name, "whole number");
  return static_cast<std::uint64_t>(number);
}

// The result refers into args and must not outlive it.
const boost::json::array& array_arg(const boost::json::object& args, std::string_view name) {
  const auto& value = required(args, name);
  if (!value.is_array()) wrong_type(name, "list");
  return value.get_array();
}

}  // namespace tavrel::shell
