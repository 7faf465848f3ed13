/*
 * Keeps each user's AI settings and works out from them which service and system line their
 * replies use. A save merges the given fields onto the stored ones in a locking transaction, with
 * API keys sealed in columns apart from the settings JSON. Reading goes through stored(), which
 * lays the saved values over the defaults, opens the keys and shows a placeholder in their place.
 * The reply profile reads the same data and either builds a provider from the user's own key and
 * address or leaves the choice to the server's services.
 */
#include "ai/user_settings.hpp"

#include <algorithm>
#include <array>
#include <map>

#include <boost/json.hpp>

#include "ai/address_policy.hpp"
#include "ai/cancellation.hpp"
#include "ai/cloud_policy.hpp"
#include "ai/openai_service.hpp"
#include "base/utf8.hpp"

namespace tavrel::ai {

namespace {

// Failures of a service chosen in the settings are reported as the settings' (OwnServiceError); a
// refusal by the cloud policy and a cancelled call stay what they are.
class SettingsOwnedProvider : public ReplyProvider {
 public:
  explicit SettingsOwnedProvider(std::shared_ptr<ReplyProvider> inner) : inner_(std::move(inner)) {}
  std::string reply(const Conversation& conversation, const std::string& model) override {
    return blamed([&] { return inner_->reply(conversation, model); });
  }
  std::string reply_stream(const Conversation& conversation, const std::string& model,
                           const PieceHandler& on_piece) override {
    return blamed([&] { return inner_->reply_stream(conversation, model, on_piece); });
  }

 private:
  template <class Call>
  std::string blamed(Call&& call) {
    // Handlers are tried in order, so the two rethrows must stay ahead of the ReplyError one: even
    // if either type derives from it, it keeps its own type. Exceptions of other kinds pass
    // through untouched.
    try {
      return call();
    } catch (const CloudRefused&) {
      throw;
    } catch (const CallCancelled&) {
      throw;
    } catch (const ReplyError& e) {
      throw OwnServiceError(std::string("The AI service of your AI settings failed: ") + e.what());
    }
  }
  std::shared_ptr<ReplyProvider> inner_;
};

std::shared_ptr<ReplyProvider> settings_owned(std::shared_ptr<ReplyProvider> inner) {
  return std::make_shared<SettingsOwnedProvider>(std::move(inner));
}


namespace json = boost::json;

struct Choice {
  // The name serves both as the key in a save request and as the key in the stored JSON.
  const char* field;
  std::vector<std::string_view> allowed;  // empty: any text up to the length below
  std::size_t max_chars = 200;
};

// Built once on first use and then shared. A field added here also needs an entry in
// default_ai_settings(), because stored() takes back only names found there: without one, the
// value would be written and then ignored on reading.
const std::vector<Choice>& text_fields() {
  static const std::vector<Choice> fields = {
      {"provider", {"openai", "anthropic", "grok", "ollama", "custom"}},
      {"model", {}},
      {"ttsProvider", {"web", "openai", "elevenlabs"}},
      {"ttsModel", {}},
      {"sttProvider", {"web", "openai", "google"}},
      {"sttModel", {}},
      {"searchProvider", {"serpapi", "bing", "duckduckgo", "searx"}},
      {"userLanguage", {"sl", "en", "de", "it", "hr", "sr", "bs", "mk"}},
      {"userCountry", {"SI", "HR", "BA", "RS", "ME", "MK", "AT", "IT"}},
      {"educationLevel", {"primary", "secondary", "vocational", "university", "graduate", "professional"}},
      {"mentorPersona", {"strict-coach", "friendly-grandma", "scientist"}},
  };
  return fields;
}

// These need entries in default_ai_settings() too, for the same reason as the text fields.
constexpr std::array<const char*, 3> kFlags = {"enableWebTTS", "enableWebSTT", "enableInternetSearch"};
constexpr std::size_t kMaxKeyChars = 500;
constexpr std::size_t kMaxUrlChars = 2000;

// A missing field and one that is not text both read as empty, which callers treat as nothing
// chosen.
std::string text_of(const json::object& object, std::string_view name) {
  const auto* value = object.if_contains(name);
  return value && value->is_string() ? std::string(value->get_string()) : std::string();
}

// A key field of a save: nullopt keeps the stored key (absent, empty, the placeholder).
std::optional<std::string> new_key(const json::object& fields, std::string_view name) {
  const auto* value = fields.if_contains(name);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw SettingsError(std::string(name) + " must be text");
  std::string_view key = value->get_string();
  // Settings are handed out with the placeholder where a key is stored, so a form sent back
  // unchanged keeps the key and does not overwrite it with the placeholder.
  if (key.empty() || key == kStoredKeyPlaceholder) return std::nullopt;
  if (utf8_length(key) > kMaxKeyChars) throw SettingsError(std::string(name) + " is too long");
  return std::string(key);
}

}  // namespace

// Besides being the settings of a user who has saved none, this is the list of field names that
// stored() accepts from a saved row.
json::object default_ai_settings() {
  return json::object{{"provider", "openai"},
                      {"apiKey", ""},
                      {"baseUrl", kDefaultCloudBaseUrl},
                      {"model", ""},
                      {"enableWebTTS", false},
                      {"enableWebSTT", false},
                      {"ttsProvider", "web"},
                      {"ttsModel", ""},
                      {"sttProvider", "web"},
                      {"sttModel", ""},
                      {"enableInternetSearch", false},
                      {"searchProvider", "serpapi"},
                      {"searchApiKey", ""},
                      {"userLanguage", "sl"},
                      {"userCountry", "SI"},
                      {"educationLevel", "secondary"},
                      {"mentorPersona", "friendly-grandma"}};
}

// Either part may be absent: an unknown persona or language adds nothing, and with both unknown
// the line is empty. "scientist" with "de" gives the scientist sentence, a space, then "Answer in
// German unless the learner writes in another language."
std::string persona_line(std::string_view persona, std::string_view language) {
  std::string line;
  if (persona == "strict-coach") {
    line = "You are a strict, disciplined coach: goal-oriented, demanding, pushing the learner to excel.";
  } else if (persona == "friendly-grandma") {
    line = "You are a warm, patient and encouraging mentor who explains things simply.";
  } else if (persona == "scientist") {
    line = "You are a curious scientist who explains concepts analytically and in depth.";
  }
  static const std::map<std::string_view, std::string_view> languages = {
      {"sl", "Slovenian"}, {"en", "English"},  {"de", "German"},  {"it", "Italian"},
      {"hr", "Croatian"},  {"sr", "Serbian"},  {"bs", "Bosnian"}, {"mk", "Macedonian"}};
  if (auto found = languages.find(language); found != languages.end()) {
    if (!line.empty()) line += ' ';
    line += "Answer in " + std::string(found->second) + " unless the learner writes in another language.";
  }
  return line;
}

// Both values default to empty. Without a secret the service runs, but can neither save nor open
// API keys.
UserSettingsEnv UserSettingsEnv::from_env() {
  return {env_or("AI_SETTINGS_SECRET", ""), env_or("AI_ALLOWED_BASE_URLS", "")};
}

// An empty secret leaves sealer_ unset: open() then gives nullopt and a save with a new key is
// refused, while the other settings still work. Changing the secret changes the sealing key, so
// keys sealed before no longer open.
UserSettingsService::UserSettingsService(const Config& config, model::Store& store, const UserSettingsEnv& env)
    : config_(config),
      store_(store),
      // A key of its own, so that a sealed API key can never pass for a session token. The suffix's
      // first byte is 0xfa followed by "i-settings", as keys have been sealed with it from the start.
      sealer_(env.secret.empty() ? std::nullopt
                                 : std::make_optional<auth::TokenCodec>(env.secret + "\xfa" "i-settings")),
      allowed_local_(allowed_local_services(config.ollama_base_url, env.allowed_base_urls)) {}

// A server without a secret and a text that can't be opened look the same to callers: there is no
// key.
std::optional<std::string> UserSettingsService::open(const std::string& sealed) const {
  return sealer_ ? sealer_->open_text(sealed) : std::nullopt;
}

std::optional<UserSettingsService::Stored> UserSettingsService::stored(const std::string& user_id) const {
  return stored(user_id, store_.database());
}

// The database is a parameter so that a save can read through its own transaction, while plain
// reads use the store's.
std::optional<UserSettingsService::Stored> UserSettingsService::stored(const std::string& user_id,
                                                                       model::Database& db) const {
  auto row = model::Repository<model::UserAISettings>(db).find_by(&model::UserAISettings::userId, user_id);
  if (!row) return std::nullopt;
  // The defaults come first and saved values replace them by name: a saved {"model":"x","old":1}
  // sets model and drops "old". A row whose JSON can't be parsed leaves the defaults in place.
  Stored out{default_ai_settings(), {}};
  boost::system::error_code ec;
  auto saved = json::parse(row->settings, ec);
  if (!ec && saved.is_object()) {
    for (const auto& [name, value] : saved.get_object()) {
      if (out.fields.contains(name)) out.fields[name] = value;
    }
  }
  // A key sealed under an earlier setting no longer opens: it counts as not stored.
  if (!row->apiKeySealed.empty()) out.api_key = open(row->apiKeySealed).value_or("");
  // The opened key travels only in api_key. The fields, which load() returns to callers, say no
  // more than whether a usable key is stored.
  out.fields["apiKey"] = out.api_key.empty() ? "" : kStoredKeyPlaceholder;
  // The search key is opened only to learn whether it still can be; the text itself is not kept.
  const bool search_key = !row->searchApiKeySealed.empty() && open(row->searchApiKeySealed);
  out.fields["searchApiKey"] = search_key ? kStoredKeyPlaceholder : "";
  return out;
}

json::object UserSettingsService::load(const std::string& user_id) const {
  auto saved = stored(user_id);
  return saved ? std::move(saved->fields) : default_ai_settings();
}

json::object UserSettingsService::save(const std::string& user_id, const json::object& fields) const {
  // The stored settings decide what the save writes (fields left out keep their values): one locking
  // transaction, so two saves of one user can't both merge onto the same old settings.
  store_.transaction(
      [&](model::Repositories& tx) {
        // The lock is taken on the user's row, not the settings row, since a first save has no
        // settings row to lock yet.
        tx.user().find_for_update(user_id);  // one user's saves queue here
        merge_and_store(tx.database(), user_id, fields);
      },
      model::TransactionMode::Locking);
  // Read back after the transaction, so the caller gets the merged settings with placeholders
  // instead of the keys just sent.
  return load(user_id);
}

void UserSettingsService::merge_and_store(model::Database& db, const std::string& user_id,
                                          const json::object& fields) const {
  // Read through the transaction's database, after the lock is held, so the merge starts from what
  // the previous save wrote.
  auto saved = stored(user_id, db);
  json::object plain = saved ? std::move(saved->fields) : default_ai_settings();
  // stored() filled these two with placeholders or empty text. They are removed so that the JSON
  // column never holds a key field; the sealed keys have columns of their own.
  plain.erase("apiKey");
  plain.erase("searchApiKey");
  for (const auto& choice : text_fields()) {
    const auto* value = fields.if_contains(choice.field);
    if (!value || value->is_null()) continue;
    if (!value->is_string()) throw SettingsError(std::string(choice.field) + " must be text");
    std::string_view text = value->get_string();
    // Empty text means different things by field: "provider": "" keeps the stored choice, while
    // "model": "" goes on and clears the model, since a free-text field has no allowed list.
    if (text.empty() && !choice.allowed.empty()) continue;  // nothing chosen: keep
    if (!choice.allowed.empty() &&
        std::find(choice.allowed.begin(), choice.allowed.end(), text) == choice.allowed.end()) {
      throw SettingsError(std::string(choice.field) + " has an unknown value");
    }
    if (utf8_length(text) > choice.max_chars) throw SettingsError(std::string(choice.field) + " is too long");
    plain[choice.field] = text;
  }
  for (const char* flag : kFlags) {
    const auto* value = fields.if_contains(flag);
    if (!value || value->is_null()) continue;
    if (!value->is_bool()) throw SettingsError(std::string(flag) + " must be true or false");
    plain[flag] = value->get_bool();
  }
  if (const auto* base = fields.if_contains("baseUrl"); base && !base->is_null()) {
    if (!base->is_string()) throw SettingsError("baseUrl must be text");
    std::string url(base->get_string());
    // An empty address resets to the default and does not keep the old one; absent or null keeps
    // it. The default then passes the same checks as a typed address.
    if (url.empty()) url = kDefaultCloudBaseUrl;
    if (utf8_length(url) > kMaxUrlChars) throw SettingsError("baseUrl is too long");
    if (auto problem = base_url_problem(url, allowed_local_)) throw SettingsError(*problem);
    plain["baseUrl"] = url;
  }

  // Every check that can reject a field comes before the upsert, so a SettingsError leaves the
  // stored settings as they were, with no half-applied save.
  auto api_key = new_key(fields, "apiKey");
  auto search_key = new_key(fields, "searchApiKey");
  if ((api_key || search_key) && !sealer_) {
    throw SettingsError(
        "API keys can't be saved on this server: an administrator has to set AI_SETTINGS_SECRET first");
  }
  model::UserAISettings fresh;
  fresh.userId = user_id;
  fresh.settings = json::serialize(plain);
  if (api_key) fresh.apiKeySealed = sealer_->seal_text(*api_key);
  if (search_key) fresh.searchApiKeySealed = sealer_->seal_text(*search_key);
  // `fresh` is the row to insert for a first save. For an existing row the callback copies a
  // sealed key only when a new one was given; copying it regardless would wipe the stored key with
  // the empty one in `fresh`.
  model::Repository<model::UserAISettings>(db).upsert(&model::UserAISettings::userId, fresh,
                                                      [&](model::UserAISettings& row) {
                                                        row.settings = fresh.settings;
                                                        if (api_key) row.apiKeySealed = fresh.apiKeySealed;
                                                        if (search_key) row.searchApiKeySealed = fresh.searchApiKeySealed;
                                                      });
}

// Lets a form that shows only the placeholder stand for the stored key. Any other text, empty
// included, is used as given, and the result is empty when the user has no key that opens.
std::string UserSettingsService::key_for_listing(const std::string& user_id, std::string_view given) const {
  if (given != kStoredKeyPlaceholder) return std::string(given);
  auto saved = stored(user_id);
  return saved ? saved->api_key : std::string();
}

// Leaving profile.provider unset means the server's own services. That is the outcome for a user
// without settings, for one who chose "ollama", and for one whose chosen service has no usable
// key.
UserSettingsService::ReplyProfile UserSettingsService::reply_profile(const std::string& user_id) const {
  auto settings = ProviderSettings::from(config_);
  ReplyProfile profile;
  auto own = stored(user_id);
  // Set before a service is picked, so the persona and language also apply to users whose replies
  // come from the server's services.
  if (own) {
    profile.system_line = persona_line(text_of(own->fields, "mentorPersona"), text_of(own->fields, "userLanguage"));
  }
  // Everyone's AI runs on their own settings or on the server's: a student's questions and their
  // teacher's materials never go to a service someone else chose.
  const auto& source = own;
  if (source) {
    const std::string provider = text_of(source->fields, "provider");
    const std::string model = text_of(source->fields, "model");
    // Only the model name is taken over here; no key or address of the user's is involved.
    if (provider == "ollama") {
      profile.model = model;
    } else if (!source->api_key.empty()) {
      std::string base = text_of(source->fields, "baseUrl");
      if (base.empty()) base = kDefaultCloudBaseUrl;
      // The user's service needs some model name, so an empty choice falls back to this one.
      profile.model = model.empty() ? "gpt-3.5-turbo" : model;
      // A base URL saved before the operator's allowances changed is checked again on every use.
      const bool allowed_local = is_allowed_local_service(base, allowed_local_);
      // The last argument restricts the call to public hosts unless the operator allowed this
      // address: an allowed one gives false, any other true. The wrapper makes failures read as
      // the user's settings' own, and the time limit is the server's.
      profile.provider = settings_owned(make_cloud_reply_provider(base, source->api_key, settings.timeout, !allowed_local));
      return profile;
    }
  }
  return profile;  // the server's own services
}

}  // namespace tavrel::ai
