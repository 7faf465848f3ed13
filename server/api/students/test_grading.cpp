/*
 * Grades a practice test by comparing answer texts with the stored keys, and writes feedback in
 * Slovenian. grade_test walks the questions once, building the review items, the score and the
 * list of wrong answers together. The whole per cent then selects the school grade, and the grade
 * selects the opening sentence. Nothing is stored here; the caller gets it all in GradedTest.
 */
#include "api/students/test_grading.hpp"

#include <algorithm>
#include <cctype>

#include "api/common/json_body.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

namespace {

constexpr std::size_t kMaxNamedForRevision = 3;

// Answers compare without case, surrounding space or repeated inner space.
std::string normalized(std::string_view text) {
  // A run of spaces is only remembered, and one space is written when the next visible character
  // arrives: " New   York " becomes "new york". The casts to unsigned char are needed because
  // isspace and tolower are undefined for negative values.
  std::string out;
  bool space = false;
  for (char c : trim(text)) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out.push_back(' ');
    space = false;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

// A missing field and one that is not text both read as "", so the callers test for emptiness
// alone.
std::string text_field(const boost::json::object& object, std::string_view name) {
  const auto* value = object.if_contains(name);
  return value && value->is_string() ? std::string(value->get_string()) : std::string();
}

std::string opening(const std::string& grade) {
  if (grade == "5") return "Odlično! Snov obvladate.";
  if (grade == "4") return "Zelo dobro, le malo vam manjka do odlične ocene.";
  if (grade == "3") return "Dobro, a nekaj snovi je treba še utrditi.";
  if (grade == "2") return "Zadostno. Snov ponovite, preden greste naprej.";
  return "Nezadostno. Snov temeljito ponovite in poskusite znova.";
}

}  // namespace

std::string school_grade(int percent) {
  // Checked from the top down, so the first limit reached decides: 75 fails the first test and
  // returns "4".
  if (percent >= 90) return "5";
  if (percent >= 75) return "4";
  if (percent >= 60) return "3";
  if (percent >= 50) return "2";
  return "1";
}

GradedTest grade_test(const boost::json::array& questions, const boost::json::object& answers) {
  GradedTest out;
  std::vector<std::string> to_revise;
  for (const auto& value : questions) {
    // Entries that are not objects are skipped and get no review item.
    if (!value.is_object()) continue;
    const auto& question = value.as_object();
    const auto id = text_field(question, "id");
    const auto* given = answers.if_contains(id);
    // An unanswered question, or an answer that is not text, becomes "". It still counts in
    // totalQuestions when the question has a key.
    const std::string answer = given && given->is_string() ? std::string(given->get_string()) : std::string();
    const auto key = text_field(question, "correctAnswer");
    const auto explanation = text_field(question, "explanation");
    // The key and the explanation go back with the graded answer, once the student has answered.
    boost::json::object item{{"questionId", id}, {"answer", answer}};
    if (!explanation.empty()) item["explanation"] = explanation;
    // Without an answer key there is nothing to judge: the question stays out of the score.
    if (key.empty()) {
      item["isCorrect"] = nullptr;
      item["graded"] = false;
      out.answers.push_back(std::move(item));
      continue;
    }
    const bool correct = normalized(answer) == normalized(key);
    ++out.totalQuestions;
    item["isCorrect"] = correct;
    item["graded"] = true;
    item["correctAnswer"] = key;
    if (correct) {
      ++out.score;
    } else {
      to_revise.push_back(text_field(question, "question") + (explanation.empty() ? "" : " (" + explanation + ")"));
    }
    out.answers.push_back(std::move(item));
  }
  // Returning here avoids a division by zero below and leaves the grade empty, so an ungraded test
  // is not mistaken for a failed one.
  if (out.totalQuestions == 0) {
    out.feedback = "Nobeno vprašanje tega testa nima ključa za ocenjevanje, zato test ni ocenjen.";
    return out;
  }
  // Integer division rounds down, so a limit must be fully reached: 17 of 19 is 89.47, kept as 89,
  // which gives "4" and not "5".
  out.percent = out.score * 100 / out.totalQuestions;
  out.grade = school_grade(out.percent);
  out.feedback = opening(out.grade) + " Pravilnih odgovorov: " + std::to_string(out.score) + " od " +
                 std::to_string(out.totalQuestions) + " (" + std::to_string(out.percent) + " %).";
  if (!to_revise.empty()) {
    out.feedback += "\nPonovite: ";
    // Names the first wrong answers in test order. With five wrong, three are listed and the
    // ellipsis below marks that there are more.
    for (std::size_t i = 0; i < std::min(to_revise.size(), kMaxNamedForRevision); ++i) {
      out.feedback += (i ? "; " : "") + to_revise[i];
    }
    if (to_revise.size() > kMaxNamedForRevision) out.feedback += " …";
  }
  return out;
}

}  // namespace tavrel::api
