#pragma once
// What the teacher's AI assistant asks the model. The class analysis is written from class-wide
// counts and per-topic averages only: no student's name, id or single result leaves the server.
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "analytics/class_insights.hpp"

namespace tavrel::api {

// The assistant's standing instruction: a helper for teachers, answering in Slovenian.
std::string teacher_assistant_instruction();

// Asks for one task or quiz on `topic` as JSON. `difficulty`: beginner, intermediate or advanced;
// `question_type`: multiple-choice, short-answer or essay.
std::string task_prompt(std::string_view topic, std::string_view difficulty, std::string_view question_type);

// The task in the model's answer: its first JSON object, else the answer's text as it came.
boost::json::value read_task(std::string_view answer);

// Asks for a short analysis of the class described by `figures` and `topics`.
std::string class_analysis_prompt(const analytics::ClassFigures& figures,
                                  const std::vector<analytics::TopicFigure>& topics);

}  // namespace tavrel::api
