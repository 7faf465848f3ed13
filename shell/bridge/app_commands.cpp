// The app and event families: facts about the program, and events between page code and windows.
#include <boost/json/object.hpp>

#include "bridge/core_commands.hpp"

namespace tavrel::shell {

namespace json = boost::json;

void register_app_commands(CommandRegistry& registry, const AppFacts& facts, EventBus& events) {
  registry.add("app", "version",
               [v = facts.config.version](const Caller&, const json::object&) { return json::value(v); });
  registry.add("app", "name", [n = facts.config.product_name](const Caller&, const json::object&) {
    return json::value(n);
  });
  registry.add("app", "framework_version",
               [v = facts.framework_version](const Caller&, const json::object&) { return json::value(v); });
  registry.add("app", "identifier", [id = facts.config.identifier](const Caller&, const json::object&) {
    return json::value(id);
  });
  // A plain executable, not an installer package.
  registry.add("app", "bundle_type", [](const Caller&, const json::object&) { return json::value(nullptr); });
  // App-level events (such as a back button) never fire on this platform; the listener is kept so that
  // register/remove pair up as page code expects.
  registry.add("app", "register_listener", [&events](const Caller& caller, const json::object& args) {
    return json::value(events.listen(caller.window_label, "app:" + string_arg(args, "event")));
  });
  registry.add("app", "remove_listener", [&events](const Caller&, const json::object& args) {
    events.unlisten(id_arg(args, "id"));
    return json::value(nullptr);
  });
}

void register_event_commands(CommandRegistry& registry, EventBus& events) {
  registry.add("event", "listen", [&events](const Caller& caller, const json::object& args) {
    return json::value(events.listen(caller.window_label, string_arg(args, "event")));
  });
  registry.add("event", "unlisten", [&events](const Caller&, const json::object& args) {
    events.unlisten(id_arg(args, "id"));
    return json::value(nullptr);
  });
  auto payload_of = [](const json::object& args) {
    const auto* payload = args.if_contains("payload");
    return payload ? *payload : json::value(nullptr);
  };
  registry.add("event", "emit", [&events, payload_of](const Caller&, const json::object& args) {
    return json::value(events.emit(string_arg(args, "event"), payload_of(args)));
  });
  registry.add("event", "emit_to", [&events, payload_of](const Caller&, const json::object& args) {
    return json::value(
        events.emit_to(string_arg(args, "target"), string_arg(args, "event"), payload_of(args)));
  });
}

}  // namespace tavrel::shell
