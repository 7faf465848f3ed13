#pragma once
// Questions as a learner may see them before answering: without the fields that give the answers away.
// Tests and quizzes keep their keys in the store; every answer a student receives before submitting
// goes through these, teachers and administrators see the stored questions.
#include <string>
#include <string_view>

#include <boost/json.hpp>

namespace tavrel::domain {

// The questions with their answer keys removed: a question's correctAnswer (and other spellings of a
// key: correctAnswers, correctOption, correctIndex, correct, answer), explanation and solution, and the
// correct / isCorrect marks of options given as objects. Items that are not objects stay as they are.
boost::json::array without_answer_keys(boost::json::array questions);

// The same for questions stored as JSON text; text that is not a JSON list becomes "[]".
std::string without_answer_keys(std::string_view stored_questions);

}  // namespace tavrel::domain
