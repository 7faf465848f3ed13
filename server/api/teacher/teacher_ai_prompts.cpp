/*
 * Turns a teacher's request or a class's figures into prompt text, and the model's answer to a
 * task prompt back into JSON. task_prompt spells out the object it wants; read_task picks an
 * object from the reply without checking its fields, so a caller cannot count on that shape. The
 * class prompt is plain assembly of totals and averages worked out by its caller.
 */
#include "api/teacher/teacher_ai_prompts.hpp"

#include <cstdio>

#include <boost/json.hpp>

namespace tavrel::api {

namespace {

// Keeps the prompt bounded: topics past the first 20 are left out, so the order of the caller's
// list decides which ones the model sees.
constexpr std::size_t kMaxTopicsInPrompt = 20;

// Gives one decimal, so 48.333 becomes "48.3 %"; the doubled sign in the format prints a single
// one.
std::string percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", value);
  return text;
}

}  // namespace

std::string teacher_assistant_instruction() {
  return "You are an assistant for school teachers: you help plan lessons, write tasks and quizzes and "
         "read class figures. Answer in Slovenian, briefly and practically.";
}

std::string task_prompt(std::string_view topic, std::string_view difficulty, std::string_view question_type) {
  return "Write one " + std::string(question_type) + " task for students on the topic \"" +
         std::string(topic) + "\" at " + std::string(difficulty) +
         " level, in Slovenian. Answer with JSON only, in this form: {\"title\": text, \"instructions\": "
         "text, "
         "\"questions\": [{\"question\": text, \"options\": [texts, for multiple-choice only], \"answer\": "
         "text}]}.";
}

boost::json::value read_task(std::string_view answer) {
  // A model may put prose or a code fence around its JSON, so the text from the first opening to
  // the last closing brace is tried. Two separate objects make one slice that does not parse, and
  // the whole answer then comes back as a string.
  const auto start = answer.find('{');
  const auto end = answer.rfind('}');
  // In "} {" the last closing brace precedes the first opening one, and the unsigned length below
  // would wrap.
  if (start != std::string_view::npos && end != std::string_view::npos && end > start) {
    boost::system::error_code ec;
    auto parsed = boost::json::parse(answer.substr(start, end - start + 1), ec);
    if (!ec && parsed.is_object()) return parsed;
  }
  return boost::json::value(boost::json::string(answer));
}

std::string class_analysis_prompt(const analytics::ClassFigures& figures,
                                  const std::vector<analytics::TopicFigure>& topics) {
  std::string out =
      "Analyse this class for its teacher from the figures below and suggest what to do next. The figures "
      "are "
      "counts of students and averages; write about groups of students, not individuals.\n";
  out += "Students in the teacher's courses: " + std::to_string(figures.students) + "\n";
  out += "Studied at least once in the last 7 days: " + std::to_string(figures.activeThisWeek) + "\n";
  out += "Did not study at all in the last 14 days: " + std::to_string(figures.inactive) + "\n";
  out +=
      "Active on half as many days or fewer than the week before: " + std::to_string(figures.activityDrop) +
      "\n";
  out += "With course tasks overdue: " + std::to_string(figures.withOverdueTasks) + "\n";
  out += "Practice-test average below " + percent(analytics::kLowScore) + ": " +
         std::to_string(figures.lowScore) + "\n";
  out += "At high risk: " + std::to_string(figures.highRisk) +
         ", at medium risk: " + std::to_string(figures.mediumRisk) + "\n";
  // Without tests there is no average, and saying so keeps the model from reading it as zero.
  out += "Class practice-test average (last " + std::to_string(analytics::kScoreWindowDays) + " days): " +
         (figures.averageScore ? percent(*figures.averageScore) : std::string("no tests taken")) + "\n";
  if (!topics.empty()) {
    out += "Practice-test topics (subject / topic: average, attempts):\n";
    for (std::size_t i = 0; i < topics.size() && i < kMaxTopicsInPrompt; ++i) {
      const auto& t = topics[i];
      out += "- " + t.subject + " / " + t.topic + ": " + percent(t.averageScore) + ", " +
             std::to_string(t.attempts) + "\n";
    }
  }
  return out;
}

}  // namespace tavrel::api
