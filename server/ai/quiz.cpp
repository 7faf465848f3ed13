/*
 * Builds the prompt that asks a model for a quiz, and turns the model's free-form answer into
 * checked JSON. The reader cuts out the outermost braces, parses that slice and copies only the
 * known fields into a new document. It gives a whole valid quiz or nullopt and does not throw for
 * malformed JSON, so callers have one failure case to handle.
 */
#include "ai/quiz.hpp"

#include <boost/json.hpp>

namespace tavrel::ai {

namespace json = boost::json;

std::string quiz_prompt(std::string_view topic, std::string_view difficulty) {
  return "Write a multiple-choice quiz of 5 questions on the topic \"" + std::string(topic) + "\" at " +
         std::string(difficulty) +
         " difficulty. Answer with JSON only, in this form: {\"title\": text, \"questions\": [{\"question\": "
         "text, \"options\": [four texts], \"correctAnswer\": index of the correct option, from 0}]}.";
}

std::optional<std::string> read_quiz(std::string_view answer) {
  // Models may wrap the JSON in prose or code fences: from `Sure! {"title":"A"} Enjoy.` the slice
  // is `{"title":"A"}`. If a second object follows the quiz, the slice spans both, fails to parse
  // and gives nullopt.
  const auto start = answer.find('{');
  const auto end = answer.rfind('}');
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) return std::nullopt;
  boost::system::error_code ec;
  auto value = json::parse(answer.substr(start, end - start + 1), ec);
  if (ec || !value.is_object()) return std::nullopt;
  const auto& quiz = value.get_object();
  const auto* questions = quiz.if_contains("questions");
  if (!questions || !questions->is_array() || questions->get_array().empty()) return std::nullopt;

  json::array clean;
  // One bad question rejects the whole quiz; it is not dropped to leave a shorter one.
  for (const auto& item : questions->get_array()) {
    const auto* q = item.if_object();
    if (!q) return std::nullopt;
    const auto* text = q->if_contains("question");
    const auto* options = q->if_contains("options");
    const auto* correct = q->if_contains("correctAnswer");
    if (!text || !text->is_string() || text->get_string().empty()) return std::nullopt;
    if (!options || !options->is_array() || options->get_array().size() < 2) return std::nullopt;
    json::array option_texts;
    for (const auto& option : options->get_array()) {
      if (!option.is_string()) return std::nullopt;
      option_texts.push_back(option);
    }
    // The start value of -1 stays when correctAnswer is missing or not a number, and the range
    // check below then refuses the question.
    std::int64_t index = -1;
    if (correct && correct->is_int64()) index = correct->get_int64();
    if (correct && correct->is_uint64()) index = static_cast<std::int64_t>(correct->get_uint64());
    // A model may write the index as 2.0. It equals its whole part and is taken as 2, while 1.5
    // does not and leaves -1.
    if (correct && correct->is_double() && correct->get_double() == static_cast<double>(static_cast<std::int64_t>(correct->get_double()))) {
      index = static_cast<std::int64_t>(correct->get_double());
    }
    // With four options, 0 to 3 pass and 4 is refused, so a reader of the result can index the
    // options directly.
    if (index < 0 || index >= static_cast<std::int64_t>(option_texts.size())) return std::nullopt;
    // The question is rebuilt from three fields, so extra ones the model added are dropped, and
    // the index is stored as an integer whatever form it came in.
    clean.push_back(json::object{{"question", *text}, {"options", std::move(option_texts)}, {"correctAnswer", index}});
  }
  json::object out;
  const auto* title = quiz.if_contains("title");
  out["title"] = title && title->is_string() ? title->get_string() : json::string("Quiz");
  out["questions"] = std::move(clean);
  return json::serialize(out);
}

}  // namespace tavrel::ai
