/*
 * Lets users read and change their AI settings, lists the models a provider offers, and relays two
 * calls to the server's own Ollama. The handlers check the caller first (session, then owner, CSRF
 * token or administrator as the route needs), then read any body, and only then hand the outgoing
 * request to run_ai_call, so a request refused early costs no AI call. Inside the callbacks a
 * cancelled call is rethrown, while other provider errors become a 502 unless a pull has already
 * begun streaming.
 */
#include "api/ai/settings_routes.hpp"

#include <memory>

#include "ai/address_policy.hpp"
#include "ai/cancellation.hpp"
#include "ai/http_fetch.hpp"
#include "ai/ollama_service.hpp"
#include "ai/openai_service.hpp"
#include "ai/service_url.hpp"
#include "ai/user_settings.hpp"
#include "api/common/ai_call.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/refusal.hpp"
#include "api/common/session_guard.hpp"

namespace tavrel::api {

namespace {

// Only the owner reads and writes their settings.
auth::Session require_owner(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  // There is no exception for administrators or teachers: with any id in the path but the caller's
  // own the answer is 403.
  if (ctx.param("userId") != session.user.id) refuse(403, "Forbidden");
  return session;
}

// Writes that the settings form sends carry the CSRF token of the session's cookie.
void require_csrf(Services& services, const http::RequestContext& ctx) {
  if (!services.sessions.csrf_matches(ctx, ctx.header("x-csrf-token"))) refuse(403, "Invalid CSRF token");
}

// Counted from the moment of the call. list_models calls it inside its callback, so time spent
// waiting for the AI pool does not use up the limit.
std::chrono::steady_clock::time_point deadline(const Services& services) {
  return std::chrono::steady_clock::now() + std::chrono::seconds(services.config.ai_timeout_seconds);
}

http::Response save_settings(Services& services, http::RequestContext& ctx) {
  auto session = require_owner(services, ctx);
  require_csrf(services, ctx);
  auto body = JsonBody::parse(ctx);
  try {
    return http::json_response(200, services.ai_settings.save(session.user.id, body.object()));
  } catch (const ai::SettingsError& e) {
    // Only a SettingsError is turned into a 400 carrying its text; other exceptions leave this
    // handler as they are.
    refuse(400, e.what());
  }
}

// Providers give bare ids, so the id doubles as the name: "a" from "openai" becomes {id: "a",
// name: "a", provider: "openai"}. No ids give an empty array.
boost::json::array model_entries(const std::vector<std::string>& ids, std::string_view provider) {
  boost::json::array out;
  for (const auto& id : ids) out.push_back(boost::json::object{{"id", id}, {"name", id}, {"provider", provider}});
  return out;
}

// The models a provider offers for the given key and base URL (the stored key when the form sends
// back its placeholder). The outgoing call runs on the AI pool.
http::Response list_models(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  require_csrf(services, ctx);
  auto body = JsonBody::parse(ctx);
  // A missing provider means openai. Below, only "ollama" is special; any other name is handled as
  // an OpenAI-style service at `base`.
  const std::string provider = body.text("provider", 50).value_or("openai");
  std::string base = body.text("baseUrl", 2000).value_or(std::string(ai::kDefaultCloudBaseUrl));
  const auto& settings = services.ai_settings;
  const std::string key = settings.key_for_listing(session.user.id, body.text("apiKey", 500).value_or(""));
  const auto& allowed = settings.allowed_local();
  // Ollama needs neither check, because its branch in the callback uses the configured address and
  // no key.
  if (provider != "ollama") {
    if (auto problem = ai::base_url_problem(base, allowed)) refuse(400, *problem);
    if (key.empty()) refuse(400, "An API key is required to list models");
  }
  // Only an address on the allowed list lifts the public-only restriction handed to OpenAiService.
  const bool public_only = !ai::is_allowed_local_service(base, allowed);
  return run_ai_call(services, ctx, session.user.id,
                     [&services, provider, base, key, public_only](AiCall&) {
                       try {
                         std::vector<std::string> ids;
                         if (provider == "ollama") {
                           // The server's own Ollama, whatever address the form shows.
                           ids = ai::OllamaService(services.config.ollama_base_url).model_names(deadline(services));
                         } else {
                           ids = ai::OpenAiService(base, key, public_only).model_ids(deadline(services));
                         }
                         return http::json_response(200, boost::json::object{{"models", model_entries(ids, provider)}});
                       } catch (const ai::CallCancelled&) {
                         // This handler must stand before the one for ReplyError: a cancelled call
                         // can also be caught as a ReplyError and would then be answered as a
                         // failed listing.
                         throw;
                       } catch (const ai::ReplyError& e) {
                         refuse(502, std::string("Failed to fetch models: ") + e.what());
                       }
                     });
}

// The browser's model list, fetched by the server from its own Ollama (same origin, signed in).
http::Response ollama_tags(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  return run_ai_call(services, ctx, session.user.id, [&services](AiCall&) {
    ai::FetchRequest request;
    request.url = ai::service_url(services.config.ollama_base_url, "/api/tags");
    // The list gets ten seconds of its own instead of the configured AI timeout.
    request.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    try {
      auto answer = ai::fetch(request);
      // Ollama's status and body are passed on unchanged, so the browser can read the answer as if
      // it had asked Ollama itself.
      return http::text_response(answer.status, std::move(answer.body), "application/json");
    } catch (const ai::CallCancelled&) {
      throw;
    } catch (const ai::ReplyError&) {
      refuse(502, "No AI service is reachable: an administrator sets OLLAMA_BASE_URL to a running Ollama server");
    }
  });
}

// Model downloads change the server's Ollama for everyone: administrators only. The pull's
// progress lines are passed on as they come; an answer that is not 2xx is passed on whole.
http::Response ollama_pull(Services& services, http::RequestContext& ctx) {
  auto session = require_session(services, ctx);
  if (!services.sessions.is_admin_now(session)) refuse(403, "Only administrators can download models");
  auto body = JsonBody::parse(ctx);
  ai::FetchRequest request;
  request.method = boost::beast::http::verb::post;
  request.url = ai::service_url(services.config.ollama_base_url, "/api/pull");
  // Building the body here lets a missing name be refused before the call is deferred. `stream`
  // makes Ollama report progress as one JSON object per line.
  request.body = boost::json::serialize(
      boost::json::object{{"name", body.required_text("name", 200, "Model name is required")}, {"stream", true}});
  return run_ai_call(services, ctx, session.user.id, [request](AiCall& call) mutable {
    // Set when the call runs, on the callback's own copy of the request, hence `mutable`. Two
    // hours leave room for the download of a large model.
    request.deadline = std::chrono::steady_clock::now() + std::chrono::hours(2);
    bool started = false;
    try {
      auto answer = ai::fetch_streaming(request, [&](std::string_view bytes) {
        // The 200 goes out with the first bytes and cannot be changed afterwards, so `started`
        // decides how each later outcome is answered.
        if (!started) call.reply.start_stream(http::text_response(200, "", "application/x-ndjson"));
        started = true;
        return call.reply.write(bytes);
      });
      if (!started) return http::text_response(answer.status, std::move(answer.body), "application/json");
    } catch (const ai::CallCancelled&) {
      throw;
    } catch (const ai::ReplyError& e) {
      // With the head already sent a 502 is no longer possible, so the error goes on to
      // run_ai_call.
      if (started) throw;
      refuse(502, std::string("Model pull failed: ") + e.what());
    }
    return http::Response{};  // the stream has been answered
  });
}

}  // namespace

void register_ai_settings(http::Router& router, Services& services) {
  router.route("/api/users/{userId}/ai-settings")
      .get(endpoint(services, {.log_message = "Error loading AI settings:"},
                    [&services](http::RequestContext& ctx) {
                      // Reading asks for the owner but for no CSRF token; on this path only the
                      // PUT requires one.
                      auto session = require_owner(services, ctx);
                      return http::json_response(200, services.ai_settings.load(session.user.id));
                    }))
      .put(endpoint(services, {.log_message = "Error saving AI settings:"}, save_settings));
  router.route("/api/ai/models")
      .post(endpoint(services, {.log_message = "Error listing AI models:"}, list_models));
  router.route("/api/ai/ollama/api/tags")
      .get(endpoint(services, {.log_message = "Error listing Ollama models:"}, ollama_tags));
  router.route("/api/ai/ollama/api/pull")
      .post(endpoint(services, {.log_message = "Error pulling an Ollama model:"}, ollama_pull));
}

}  // namespace tavrel::api
