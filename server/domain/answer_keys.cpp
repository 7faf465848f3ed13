/*
 * Erases a fixed list of field names from question objects and their option objects; the text
 * overload parses, uses the array one and serializes the result.
 */
#include "domain/answer_keys.hpp"

namespace tavrel::domain {

namespace {

// Names are matched exactly, case included, so a new spelling of a key stays in the output until
// it is added here.
constexpr std::string_view kQuestionKeyFields[] = {"correctAnswer", "correctAnswers", "correctOption", "correctIndex",
                                                   "correct",       "answer",         "explanation",   "solution"};
constexpr std::string_view kOptionKeyFields[] = {"correct", "isCorrect"};

}  // namespace

boost::json::array without_answer_keys(boost::json::array questions) {
  for (auto& item : questions) {
    auto* question = item.if_object();
    if (!question) continue;
    // Erasing a name the question lacks does nothing, so no check is needed first.
    for (auto field : kQuestionKeyFields) question->erase(field);
    auto* options = question->if_contains("options");
    if (!options || !options->is_array()) continue;
    for (auto& option : options->get_array()) {
      if (auto* marked = option.if_object()) {
        for (auto field : kOptionKeyFields) marked->erase(field);
      }
    }
  }
  return questions;
}

std::string without_answer_keys(std::string_view stored_questions) {
  boost::system::error_code ec;
  auto parsed = boost::json::parse(stored_questions, ec);
  // Unreadable text is not passed through, since it could still contain the keys.
  if (ec || !parsed.is_array()) return "[]";
  return boost::json::serialize(without_answer_keys(std::move(parsed.get_array())));
}

}  // namespace tavrel::domain
