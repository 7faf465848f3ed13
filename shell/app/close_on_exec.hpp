#pragma once

namespace tavrel::shell {

// Marks every open descriptor above standard error close-on-exec. The web view runs its pages in
// helper processes; without this they inherit the server's listening socket and the store's files and
// keep port 3000 taken after the program has quit.
void mark_descriptors_close_on_exec();

}  // namespace tavrel::shell
