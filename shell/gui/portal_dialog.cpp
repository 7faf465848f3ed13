/*
 * Asks where the portal comes from and returns only a choice that may be used. A modal dialog
 * offers the local portal or a school's address, and a loop handles each response until one is
 * accepted or the user leaves. A typed address is parsed first, then checked by an asynchronous
 * request whose callback fills a result struct and ends the nested main loop waiting for it. A
 * refusal puts its reason in the status label and the loop asks again, so the school choice is set
 * only after both steps pass.
 */
#include "gui/portal_dialog.hpp"

#include <libsoup/soup.h>

#include <cstdlib>
#include <string>

#include <boost/json.hpp>

#include "logging/logger.hpp"

namespace tavrel::shell {

namespace {

// GTK's built-in response ids, such as cancel and window close, are negative, so a positive id
// cannot collide with them.
constexpr int kConnect = 1;
constexpr guint kCheckTimeoutSeconds = 15;

// Shared by check_school and its callback through a plain pointer. It may live on check_school's
// stack because the nested loop returns only after the callback has run.
struct SchoolCheck {
  GMainLoop* loop = nullptr;
  // Kept here because the status code and the certificate are read from the message, not from the
  // body that the finish call returns.
  SoupMessage* message = nullptr;
  std::string error;     // empty when the school answered
  std::string identity;  // who the certificate names, for the user to see
};

// Turns the finished request into an error text or an identity. Both branches must reach the
// g_main_loop_quit at the end, or check_school would never return.
void on_health_answer(GObject* session, GAsyncResult* result, gpointer data) {
  auto* check = static_cast<SchoolCheck*>(data);
  GError* error = nullptr;
  GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(session), result, &error);
  if (!body) {
    // A certificate failure shows either in the error's domain or in the message's certificate
    // flags, so both are tested before the failure is reported as an unreachable school.
    const bool certificate = error && (error->domain == G_TLS_ERROR ||
                                       soup_message_get_tls_peer_certificate_errors(check->message) != 0);
    check->error = certificate ? "The school's certificate is not trusted: this is not a safe connection."
                               : std::string("The school cannot be reached: ") + (error ? error->message : "no answer");
    g_clear_error(&error);
  } else {
    gsize size = 0;
    // g_bytes_get_data may return null for an empty body. The empty text then fails to parse and
    // is refused like any other wrong answer.
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
    boost::system::error_code ec;
    const auto answer = boost::json::parse(std::string_view(bytes ? bytes : "", size), ec);
    const auto* object = ec ? nullptr : answer.if_object();
    const auto* status = object ? object->if_contains("status") : nullptr;
    // Needs status 200 and a JSON object whose "status" is the string "ok". An HTML page sent with
    // 200 fails to parse, leaves object and status null, and is refused here.
    if (soup_message_get_status(check->message) != SOUP_STATUS_OK || !status || !status->is_string() ||
        status->get_string() != "ok") {
      check->error = "This address does not answer as a Tavrel portal.";
    }
    // A connection without TLS has no certificate, and identity then stays empty. Otherwise it
    // reads like "CN=a, issued by CN=b".
    if (GTlsCertificate* certificate = soup_message_get_tls_peer_certificate(check->message)) {
      gchar* subject = g_tls_certificate_get_subject_name(certificate);
      gchar* issuer = g_tls_certificate_get_issuer_name(certificate);
      check->identity = std::string(subject ? subject : "") + (issuer ? std::string(", issued by ") + issuer : "");
      g_free(subject);
      g_free(issuer);
    }
    g_bytes_unref(body);
  }
  g_main_loop_quit(check->loop);
}

// Fetches ORIGIN/api/health and waits for it in a nested loop, so the window keeps drawing. The session
// checks certificates against the system's trusted authorities and refuses any it cannot verify.
SchoolCheck check_school(const std::string& origin) {
  SchoolCheck check;
  SoupSession* session = soup_session_new_with_options("timeout", kCheckTimeoutSeconds, "user-agent",
                                                       "tavrel-desktop", nullptr);
  check.message = soup_message_new("GET", (origin + "/api/health").c_str());
  // libsoup returns null when the text cannot be parsed as a URI, so this ends before any loop is
  // started.
  if (!check.message) {
    g_object_unref(session);
    check.error = "This is not a web address.";
    return check;
  }
  check.loop = g_main_loop_new(nullptr, FALSE);
  soup_session_send_and_read_async(session, check.message, G_PRIORITY_DEFAULT, nullptr, on_health_answer, &check);
  g_main_loop_run(check.loop);
  g_main_loop_unref(check.loop);
  g_object_unref(check.message);
  check.message = nullptr;
  g_object_unref(session);
  return check;
}

struct TestAnswer {
  bool present = false;
  bool school = false;
  std::string address;
};

// An unset or empty variable means no test answer. "school ADDRESS" gives the text after the seven
// characters of "school ", and any other value selects the local portal.
TestAnswer test_answer() {
  const char* value = std::getenv("TAVREL_DESKTOP_TEST_PORTAL_ANSWER");
  if (!value || !*value) return {};
  const std::string text(value);
  if (text.rfind("school ", 0) == 0) return {true, true, text.substr(7)};
  return {true, false, {}};
}

}  // namespace

PortalChoice ask_portal_choice(GtkWindow* parent, const PortalChoice& current, bool first_start) {
  // On the first start the null in place of the button text ends the argument list, so the dialog
  // gets no Cancel button.
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      "Where is your portal?", parent, GTK_DIALOG_MODAL, first_start ? nullptr : "_Cancel",
      GTK_RESPONSE_CANCEL, nullptr);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Continue", kConnect);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kConnect);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 460, -1);

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  GtkWidget* local = gtk_radio_button_new_with_mnemonic(nullptr, "Only on this _computer");
  GtkWidget* local_hint = gtk_label_new("Your work stays on this computer.");
  // Joins the group of the local button, which starts active. Exactly one of the two is on, so
  // testing this one later is enough.
  GtkWidget* school = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(local), "Connect to my _school");
  GtkWidget* address = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(address), "https://portal.your-school.example");
  // Enter in the address field triggers the default response, kConnect.
  gtk_entry_set_activates_default(GTK_ENTRY(address), TRUE);
  GtkWidget* status = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(status), TRUE);
  gtk_label_set_xalign(GTK_LABEL(status), 0);
  gtk_label_set_xalign(GTK_LABEL(local_hint), 0);
  gtk_widget_set_margin_start(local_hint, 26);
  gtk_widget_set_margin_start(address, 26);
  for (GtkWidget* widget : {local, local_hint, school, address, status})
    gtk_box_pack_start(GTK_BOX(area), widget, FALSE, FALSE, 0);
  if (current.mode == PortalChoice::Mode::school) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(school), TRUE);
    gtk_entry_set_text(GTK_ENTRY(address), current.school_origin.c_str());
  }
  gtk_widget_show_all(dialog);

  const TestAnswer answer = test_answer();
  if (answer.present) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(answer.school ? school : local), TRUE);
    gtk_entry_set_text(GTK_ENTRY(address), answer.address.c_str());
  }

  // The result if the user leaves without an accepted answer. Later steps replace it only when a
  // choice is complete.
  PortalChoice choice = first_start ? PortalChoice{PortalChoice::Mode::local, {}} : current;
  for (int attempt = 0;; ++attempt) {
    int response = 0;
    if (answer.present && attempt == 0) {
      response = kConnect;
    } else if (answer.present) {
      break;  // a test's answer that was refused: keep the default rather than wait for a user
    } else {
      response = gtk_dialog_run(GTK_DIALOG(dialog));
    }
    // Cancel, Escape and closing the dialog all end here with choice untouched.
    if (response != kConnect) break;
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(school))) {
      choice = {PortalChoice::Mode::local, {}};
      break;
    }
    const auto parsed =
        parse_school_address(gtk_entry_get_text(GTK_ENTRY(address)), plain_loopback_allowed_for_tests());
    if (parsed.origin.empty()) {
      gtk_label_set_text(GTK_LABEL(status), parsed.error.c_str());
      continue;
    }
    gtk_label_set_text(GTK_LABEL(status), ("Checking " + parsed.origin + " ...").c_str());
    // The nested loop in check_school keeps delivering input, so the fields are disabled to keep
    // the address from changing while it is being checked.
    gtk_widget_set_sensitive(area, FALSE);
    const auto check = check_school(parsed.origin);
    gtk_widget_set_sensitive(area, TRUE);
    if (!check.error.empty()) {
      logger().warn("The school's portal was not accepted", {{"origin", parsed.origin}, {"reason", check.error}});
      gtk_label_set_text(GTK_LABEL(status), check.error.c_str());
      continue;
    }
    logger().info("Connected to the school's portal", {{"origin", parsed.origin}, {"certificate", check.identity}});
    choice = {PortalChoice::Mode::school, parsed.origin};
    break;
  }
  gtk_widget_destroy(dialog);
  return choice;
}

}  // namespace tavrel::shell
