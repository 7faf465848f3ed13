#pragma once
// The question where the portal comes from: "Only on this computer" (the default) or "Connect to my
// school" with the school's address, which is checked before it is taken: its /api/health must answer
// over a connection whose certificate the system trusts, as a browser would require.
#include <gtk/gtk.h>

#include "app/portal_choice.hpp"

namespace tavrel::shell {

// Asks until the user confirms a choice that works, and returns it. On the first start closing the
// dialog means "only on this computer"; later (from the menu) it keeps `current`.
// The test setting TAVREL_DESKTOP_TEST_PORTAL_ANSWER ("local" or "school ADDRESS") fills in the answer
// and confirms it, through the same checks.
PortalChoice ask_portal_choice(GtkWindow* parent, const PortalChoice& current, bool first_start);

}  // namespace tavrel::shell
