/*
 * Carries calls from page code to the command registry, and answers and events back. An injected
 * script turns each page event into a message; the handler dispatches it with the window's label
 * and locality, and the result settles the promise the script is waiting on. Events travel the
 * other way as evaluated script. Window and registry are held by reference, so both must outlive
 * the bridge.
 */
#include "gui/command_bridge.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "logging/logger.hpp"

namespace tavrel::shell {

namespace {

// Registration, injected script, event delivery and unregistration must name the same world; in
// another one the script would find no message handler.
constexpr const char* kWorld = "tavrel-bridge";
// Also spelled out as the detail of the signal name in the constructor, so the two change
// together.
constexpr const char* kHandler = "tavrel";

// Runs in the bridge's world. Event details cross worlds as structured clones, never as live objects.
std::string bridge_script(const std::string& origin) {
  // The origin goes in as a JSON string, quotes and escapes included, which is also a valid
  // JavaScript literal. A call's id stays in the script's closure and is not sent to the shell, so
  // replies match their calls in whatever order they settle.
  return R"JS((() => {
  if (location.origin !== )JS" +
         boost::json::serialize(boost::json::value(origin)) + R"JS() return;
  const channel = window.webkit.messageHandlers.)JS" +
         kHandler + R"JS(;
  const reply = (detail) => window.dispatchEvent(new CustomEvent("tavrel:reply", { detail }));
  window.addEventListener("tavrel:invoke", (event) => {
    const call = event.detail;
    if (!call || typeof call !== "object") return;
    const id = call.id;
    channel
      .postMessage({ family: call.family, command: call.command, args: call.args ?? {} })
      .then(
        (value) => reply({ id, ok: true, value: value ?? null }),
        (error) => reply({ id, ok: false, error: String(error && error.message !== undefined ? error.message : error) }),
      );
  });
})();)JS";
}

}  // namespace

CommandBridge::CommandBridge(MainWindow& window, const CommandRegistry& registry)
    : window_(window), registry_(registry) {
  auto* manager = window_.content_manager();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandler, kWorld);
  handler_ =
      g_signal_connect(manager, "script-message-with-reply-received::tavrel", G_CALLBACK(on_message), this);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      bridge_script(window_.origin()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

CommandBridge::~CommandBridge() {
  g_signal_handler_disconnect(window_.content_manager(), handler_);
  webkit_user_content_manager_unregister_script_message_handler_in_world(window_.content_manager(), kHandler,
                                                                         kWorld);
}

gboolean CommandBridge::on_message(WebKitUserContentManager*, JSCValue* message,
                                   WebKitScriptMessageReply* reply, CommandBridge* self) {
  // Taken when the message arrives, not when the bridge is built, because the window may have
  // navigated since.
  const Caller caller{self->window_.label(), self->window_.shows_local_content()};
  gchar* text = jsc_value_to_json(message, 0);
  boost::json::error_code ec;
  // A value with no JSON form gives a null text, which is dispatched as JSON null; text that fails
  // to parse does not reach the registry.
  const boost::json::value call = text ? boost::json::parse(text, ec) : boost::json::value();
  g_free(text);
  const CommandOutcome outcome = ec ? CommandOutcome{false, nullptr, "malformed command call: not JSON"}
                                    : self->registry_.dispatch(caller, call);
  if (!outcome.ok) {
    logger().debug("Shell command refused or failed", {{"error", outcome.error}});
    webkit_script_message_reply_return_error_message(reply, outcome.error.c_str());
    return TRUE;
  }
  JSCValue* value =
      jsc_value_new_from_json(jsc_value_get_context(message), boost::json::serialize(outcome.value).c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

void CommandBridge::deliver_event(const boost::json::value& message) {
  // Events raised while another page is shown are dropped, not queued.
  if (!window_.shows_local_content()) return;
  const std::string script =
      "window.dispatchEvent(new CustomEvent(\"tavrel:event\", { detail: " + boost::json::serialize(message) +
      " }));";
  webkit_web_view_evaluate_javascript(window_.view(), script.c_str(), -1, kWorld, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace tavrel::shell
