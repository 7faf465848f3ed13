#pragma once
// What endpoints are given to work with. Handlers run on worker threads, so they may call the store.
#include <functional>

#include "api/common/answer_cache.hpp"
#include "auth/session.hpp"
#include "core/config.hpp"
#include "model/store.hpp"
#include "settings/platform_settings.hpp"

namespace tavrel::domain {
class ParameterFitting;
}

namespace tavrel::ai {
class AiCalls;
class UserSettingsService;
}

namespace tavrel::api {

struct Services {
  const Config& config;
  model::Store& store;
  auth::SessionService& sessions;
  AnswerCache& answers;
  // Outgoing AI calls run here, off the worker threads (see api/common/ai_call.hpp).
  ai::AiCalls& ai;
  // Each user's AI settings (service, model, sealed key, persona) that their AI calls use.
  ai::UserSettingsService& ai_settings;
  settings::PlatformSettings& settings;
  // Whether the administrator switch file exists now (the administration pages are on).
  std::function<bool()> administration_on = [] { return true; };
  // Fits each learner's flashcard memory parameters in the background; none where nothing fits.
  domain::ParameterFitting* fitting = nullptr;
};

}  // namespace tavrel::api
