/*
 * Lays the settings saved in the database over defaults from the environment, and checks changes
 * before saving them. One table of definitions serves both directions: update() uses it to find,
 * check and store a change, current() to read the stored rows back. Rows hold JSON text, so flags
 * and numbers keep their types. Secrets are sealed before they are stored, and current() tells
 * only whether one is set. Each read asks the database again, so the next call sees a saved
 * change.
 */
#include "settings/platform_settings.hpp"

#include <cstdlib>
#include <stdexcept>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "model/account_state.hpp"
#include "model/database_url.hpp"

namespace tavrel::settings {

namespace {

namespace json = boost::json;

enum class Kind { Flag, Text, Number, Secret };

struct Definition {
  const char* name;
  Kind kind;
  std::int64_t min = 0;  // Number: range; Text and Secret: longest length
  std::int64_t max = 0;
  const char* stored_as = nullptr;  // the store's name, where it differs from the page's

  // Reading and writing must both go through this name; a row saved under the page's name would
  // not be found where the two differ.
  std::string key() const { return stored_as ? stored_as : name; }
};

// The fields are filled by position, so a flag with a name of its own in the store needs the two
// zeros before it. The range of sessionTimeout is in hours: 8760 is 365 days of 24.
const Definition kDefinitions[] = {
    {"selfRegistration", Kind::Flag},    {"emailVerification", Kind::Flag},
    {"smtpHost", Kind::Text, 0, 253},    {"smtpPort", Kind::Number, 1, 65535},
    {"smtpUser", Kind::Text, 0, 254},    {"smtpPassword", Kind::Secret, 0, 512},
    {"jwtSecret", Kind::Secret, 32, 512}, {"sessionTimeout", Kind::Number, 1, 8760},
    {"cloudModelsEnabled", Kind::Flag, 0, 0, kCloudModelsSetting},
    {"cloudDailyQuota", Kind::Number, 0, 100000, kCloudDailyQuotaSetting},
};

const Definition* definition_of(std::string_view name) {
  for (const auto& d : kDefinitions)
    if (name == d.name) return &d;
  return nullptr;
}

// The fallback counts only when the variable is unset. A variable that is set to something other
// than exactly "true", such as "1", "TRUE" or nothing, means false.
bool env_true(const char* name, bool fallback) {
  const char* value = std::getenv(name);
  if (!value) return fallback;
  return std::string_view(value) == "true";
}

std::int64_t env_int(const char* name, std::int64_t fallback, std::int64_t min, std::int64_t max) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  char* end = nullptr;
  const long long parsed = std::strtoll(value, &end, 10);
  // Anything after the number refuses it, so "587x" gives the fallback, as does 70000 for a port.
  // Numbers too large for the type come back from strtoll as its limit and fail the range check.
  if (*end != '\0' || parsed < min || parsed > max) return fallback;
  return parsed;
}

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool has_control_characters(std::string_view text) {
  // The bytes must be unsigned: where char is signed, the bytes of a letter such as "ü" would be
  // negative and pass for control characters.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// The value to store for one change; throws std::invalid_argument when it doesn't fit the setting.
json::value checked(const Definition& d, const json::value& value) {
  const std::string name = d.name;
  switch (d.kind) {
    case Kind::Flag:
      if (!value.is_bool()) throw std::invalid_argument(name + " must be true or false");
      return value;
    case Kind::Number: {
      std::int64_t n = 0;
      // The JSON parser keeps whole numbers as integers and 3.0 as a double, so 3 is accepted and
      // 3.0 is refused. Unsigned values are converted so that the range check below deals with one
      // type.
      if (value.is_int64()) {
        n = value.get_int64();
      } else if (value.is_uint64() && value.get_uint64() <= 1u << 31) {
        n = static_cast<std::int64_t>(value.get_uint64());
      } else {
        throw std::invalid_argument(name + " must be a whole number");
      }
      if (n < d.min || n > d.max) {
        throw std::invalid_argument(name + " must be between " + std::to_string(d.min) + " and " +
                                    std::to_string(d.max));
      }
      return n;
    }
    case Kind::Text:
    case Kind::Secret: {
      if (!value.is_string()) throw std::invalid_argument(name + " must be a text");
      const auto& text = value.get_string();
      // size() counts UTF-8 bytes, so "ü" uses up two of the limit.
      if (static_cast<std::int64_t>(text.size()) > d.max || has_control_characters(text)) {
        throw std::invalid_argument(name + " must be at most " + std::to_string(d.max) +
                                    " characters without control characters");
      }
      if (name == "smtpHost" && text.find(' ') != json::string::npos) {
        throw std::invalid_argument(name + " must be a host name without spaces");
      }
      if (d.kind == Kind::Secret && static_cast<std::int64_t>(text.size()) < d.min) {
        throw std::invalid_argument(name + " must be at least " + std::to_string(d.min) + " characters");
      }
      return value;
    }
  }
  return value;
}

}  // namespace

SettingsDefaults SettingsDefaults::from_env() {
  // Starts from the struct's own initial values, which are passed on as fallbacks and so survive
  // unset or unusable variables.
  SettingsDefaults d;
  d.self_registration = env_true("PUBLIC_SELF_REGISTRATION", d.self_registration);
  d.email_verification = env_true("PUBLIC_EMAIL_VERIFICATION", d.email_verification);
  d.smtp_host = env_text("SMTP_HOST");
  d.smtp_port = env_int("SMTP_PORT", d.smtp_port, 1, 65535);
  d.smtp_user = env_text("SMTP_USER");
  d.session_timeout_hours = env_int("SESSION_TIMEOUT", d.session_timeout_hours, 1, 8760);
  // Only the fact that a secret is set is kept here, not its value.
  d.smtp_password_configured = !env_text("SMTP_PASSWORD").empty();
  d.jwt_secret_configured = !env_text("JWT_SECRET").empty();
  return d;
}

PlatformSettings::PlatformSettings(model::Store& store, SettingsDefaults defaults, const std::string& session_secret)
    // A key of its own, so that a sealed setting can never pass for a session token.
    : store_(store), defaults_(std::move(defaults)), sealer_(session_secret + "\x1fplatform-settings") {}

// A missing row and a row that isn't valid JSON both give nullopt, so callers use their default in
// either case instead of failing.
std::optional<json::value> PlatformSettings::stored(const std::string& name) const {
  auto text = model::platform_setting(store_.database(), name);
  if (!text) return std::nullopt;
  boost::system::error_code ec;
  auto value = json::parse(*text, ec);
  if (ec) return std::nullopt;
  return value;
}

json::object PlatformSettings::current() const {
  json::object out{
      {"selfRegistration", defaults_.self_registration},
      {"emailVerification", defaults_.email_verification},
      {"smtpHost", defaults_.smtp_host},
      {"smtpPort", defaults_.smtp_port},
      {"smtpUser", defaults_.smtp_user},
      {"sessionTimeout", defaults_.session_timeout_hours},
      {"cloudModelsEnabled", false},
      {"cloudDailyQuota", kDefaultCloudDailyQuota},
  };
  bool smtp_password_set = defaults_.smtp_password_configured;
  bool jwt_secret_set = defaults_.jwt_secret_configured;
  for (const auto& d : kDefinitions) {
    if (d.kind == Kind::Secret) {
      // The row's presence is enough, so the secret is neither unsealed nor copied into the
      // result.
      if (model::platform_setting(store_.database(), d.key())) {
        (std::string_view(d.name) == "smtpPassword" ? smtp_password_set : jwt_secret_set) = true;
      }
      continue;
    }
    // Looked up under the store's name but written under the page's, where it replaces the
    // default.
    if (auto value = stored(d.key())) out[d.name] = *value;
  }
  const auto dialect = store_.dialect();
  out["databaseType"] = dialect == model::Dialect::Postgres ? "postgresql"
                        : dialect == model::Dialect::MySql  ? "mysql"
                                                            : "sqlite";
  out["databaseUrl"] = store_.display_url();
  // The page gets both fields blank; the two flags below tell it whether a value exists.
  out["smtpPassword"] = "";
  out["jwtSecret"] = "";
  out["smtpPasswordSet"] = smtp_password_set;
  out["jwtSecretSet"] = jwt_secret_set;
  return out;
}

bool PlatformSettings::self_registration() const {
  // The name is written out here and bypasses the table. Giving this setting a stored_as there
  // would make this lookup miss its row.
  auto value = stored("selfRegistration");
  // A stored value that isn't a boolean counts as absent.
  return value && value->is_bool() ? value->get_bool() : defaults_.self_registration;
}

std::int64_t PlatformSettings::session_lifetime_seconds() const {
  auto value = stored("sessionTimeout");
  // The setting is in hours and the result in seconds: 24 gives 86400. update() admits 1 to 8760,
  // so the product is far from overflowing.
  const std::int64_t hours = value && value->is_int64() ? value->get_int64() : defaults_.session_timeout_hours;
  return hours * 3600;
}

// Works in two phases: all changes are checked and sealed first, then written. One bad change
// therefore throws before anything is stored, even if those ahead of it were fine. The result
// lists the names as the page knows them, not the store's.
std::vector<std::string> PlatformSettings::update(const json::object& changes) {
  struct Row {
    std::string name, key, text;
  };
  std::vector<Row> rows;
  for (const auto& [key, value] : changes) {
    const std::string name(key);
    // current() reports these two, so a page may well send them back; they get a message of their
    // own instead of "Unknown setting".
    if (name == "databaseType" || name == "databaseUrl") {
      throw std::invalid_argument("The database is set by DATABASE_URL when the server starts; it can't be changed here");
    }
    const auto* d = definition_of(name);
    if (!d) throw std::invalid_argument("Unknown setting: " + name);
    auto value_to_store = checked(*d, value);
    if (d->kind == Kind::Secret) {
      // An empty secret field means "leave it as it is".
      if (value_to_store.get_string().empty()) continue;
      value_to_store = json::string(sealer_.seal_text(value_to_store.get_string()));
    }
    // Every kind is stored as JSON text, as stored() expects: the port as 587, a flag as true, a
    // host or a sealed secret in quotes.
    rows.push_back({name, d->key(), json::serialize(value_to_store)});
  }
  std::vector<std::string> names;
  // One transaction, so that settings which belong together, such as mail host and port, are saved
  // all or not at all.
  store_.transaction([&](model::Repositories& tx) {
    for (const auto& row : rows) model::set_platform_setting(tx.database(), row.key, row.text);
  });
  // Gathered after the transaction, so a failed write throws and reports no names.
  for (const auto& row : rows) names.push_back(row.name);
  return names;
}

}  // namespace tavrel::settings
