#pragma once
// The message channel between page code and the shell's commands. Page code dispatches a
// "tavrel:invoke" event on `window` with {id, family, command, args}; the answer comes back as a
// "tavrel:reply" event with {id, ok, value | error}, and emitted events as "tavrel:event".
//
// The channel's script and message handler live in a script world of their own, injected into the
// window's top frame only, so no object is added to the page's globals and embedded frames cannot
// reach the shell.
#include <webkit2/webkit2.h>

#include <boost/json/value.hpp>

#include "bridge/command_registry.hpp"
#include "gui/main_window.hpp"

namespace tavrel::shell {

class CommandBridge {
 public:
  CommandBridge(MainWindow& window, const CommandRegistry& registry);
  ~CommandBridge();
  CommandBridge(const CommandBridge&) = delete;
  CommandBridge& operator=(const CommandBridge&) = delete;

  // Hands an event message to the page, only while the window shows the portal.
  void deliver_event(const boost::json::value& message);

 private:
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                             WebKitScriptMessageReply* reply, CommandBridge* self);

  MainWindow& window_;
  const CommandRegistry& registry_;
  gulong handler_ = 0;
};

}  // namespace tavrel::shell
