#pragma once
// The questions of a generated practice test: asked of the AI reply provider when one answers,
// checked before they are stored, and the fixed sample question otherwise.
//
//   auto questions = generate_questions(*provider, {"Matematika", "Ulomki", 7, "medium"});
#include <optional>
#include <string>
#include <string_view>

#include <boost/json.hpp>

#include "ai/reply_provider.hpp"

namespace tavrel::api {

struct TestRequest {
  std::string subject;
  std::string topic;
  int grade = 8;
  std::string difficulty;
};

inline constexpr std::size_t kMaxQuestions = 20;

// The id of the question at `index` in its list: q1, q2, ...
std::string question_id(std::size_t index);

// The one-question list stored when no generator answers: { id "q1", short-answer, "Primer vprašanja" }.
boost::json::array fallback_questions();

// The question list found in a model's reply: the first JSON array in the text whose every item is a
// well-formed question. Items are given the ids q1, q2, ... in order. nullopt when there is none.
std::optional<boost::json::array> questions_from_reply(std::string_view reply);

// Questions from the provider, or the fallback when it fails or answers nothing usable; then
// `sample_notice` (when given) receives the words that tell the learner why they got the sample.
boost::json::array generate_questions(ai::ReplyProvider& provider, const TestRequest& request,
                                      std::string* sample_notice = nullptr);

}  // namespace tavrel::api
