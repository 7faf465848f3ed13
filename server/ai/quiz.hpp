#pragma once
// Quizzes written by the AI: the request sent to the model, and the check of its answer.
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::ai {

// Asks for a JSON quiz on `topic` at `difficulty` ("easy", "medium" or "hard").
std::string quiz_prompt(std::string_view topic, std::string_view difficulty);

// The quiz in the model's answer (the first JSON object in it), rewritten as clean JSON text
// {title, questions: [{question, options, correctAnswer}]} ("Quiz" when it has no title); nullopt
// unless it holds at least one question, each with a text, two or more text options and a
// correctAnswer that is the index of one of them.
std::optional<std::string> read_quiz(std::string_view answer);

}  // namespace tavrel::ai
