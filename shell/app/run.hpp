#pragma once

namespace tavrel::shell {

// Start-up: builds the context on a worker thread, starts the portal's server in-process, opens window
// "main" and runs the GUI event loop until the window closes. Returns the process's exit status
// (101 when start-up fails).
int run();

}  // namespace tavrel::shell
