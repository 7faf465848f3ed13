// Grading of practice tests: judging answers, the school grade and the feedback.
#include <gtest/gtest.h>

#include <optional>

#include "api/students/test_grading.hpp"

using namespace tavrel::api;
using boost::json::array;
using boost::json::object;

TEST(TestGrading, SchoolGradeFromPercent) {
  // The pairs sit on both sides of each boundary: 90, 75, 60 and 50 are the lowest percentages for
  // grades 5, 4, 3 and 2.
  const std::pair<int, const char*> cases[] = {{100, "5"}, {90, "5"}, {89, "4"}, {75, "4"}, {74, "3"}, {60, "3"},
                                               {59, "2"},  {50, "2"}, {49, "1"}, {0, "1"}};
  for (auto [percent, grade] : cases) EXPECT_EQ(school_grade(percent), grade) << percent;
}

TEST(TestGrading, AnswersAreJudgedPerQuestionInTestOrder) {
  const array questions{
      object{{"id", "q1"}, {"type", "multiple-choice"}, {"question", "2+2?"}, {"options", array{"3", "4"}},
             {"correctAnswer", "4"}},
      object{{"id", "q2"}, {"type", "short-answer"}, {"question", "Glavno mesto?"}, {"correctAnswer", "Ljubljana"},
             {"explanation", "Ob Ljubljanici"}},
      object{{"id", "q3"}, {"type", "essay"}, {"question", "Opiši pomlad."}},
      object{{"id", "q4"}, {"type", "short-answer"}, {"question", "3*3?"}, {"correctAnswer", "9"}}};
  // Answers are keyed by question id. "  ljubljana " counts as right despite its spaces and lower
  // case, q3 is left out on purpose, and "unknown" belongs to no question, so it must not add an
  // entry to the result.
  const object answers{{"q1", "4"}, {"q2", "  ljubljana "}, {"q4", "8"}, {"unknown", "x"}};
  auto graded = grade_test(questions, answers);
  // The essay has no answer key: it is reviewed but not graded, and the score is 2 of the 3 graded.
  EXPECT_EQ(graded.score, 2);
  EXPECT_EQ(graded.totalQuestions, 3);
  // 2 of 3 is 66.67 percent, cut down to 66 rather than rounded to 67; that falls between 60 and
  // 74, hence grade 3.
  EXPECT_EQ(graded.percent, 66);
  EXPECT_EQ(graded.grade, "3");
  ASSERT_EQ(graded.answers.size(), 4u);
  // nullopt stands for a JSON null verdict, meaning not graded, which must stay distinct from
  // false, meaning wrong.
  const std::optional<bool> expected[] = {true, true, std::nullopt, false};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(graded.answers[i].at("questionId"), questions[i].at("id"));
    const auto& verdict = graded.answers[i].at("isCorrect");
    EXPECT_EQ(verdict.is_null(), !expected[i].has_value()) << i;
    if (expected[i]) {
      EXPECT_EQ(verdict.as_bool(), *expected[i]) << i;
    }
  }
  EXPECT_EQ(graded.answers[2].at("answer"), "");  // unanswered
  // The feedback names the wrongly answered question by its text, so q4 appears here.
  EXPECT_NE(graded.feedback.find("Ponovite: 3*3?"), std::string::npos) << graded.feedback;
}

TEST(TestGrading, AllCorrectNamesNothingToRevise) {
  const array questions{object{{"id", "q1"}, {"type", "short-answer"}, {"question", "2+3?"}, {"correctAnswer", "5"}}};
  auto graded = grade_test(questions, object{{"q1", "5"}});
  EXPECT_EQ(graded.grade, "5");
  EXPECT_EQ(graded.feedback.find("Ponovite"), std::string::npos);
  // An answer of spaces only earns no point: 0 of 1 is 0 percent, which is grade 1.
  EXPECT_EQ(grade_test(questions, object{{"q1", "   "}}).grade, "1");
}

TEST(TestGrading, ATestWithoutAnswerKeysIsNotGraded) {
  // Any answer to the sample question used to score 1/1 and grade 5.
  const array questions{object{{"id", "q1"}, {"type", "short-answer"}, {"question", "Primer vprašanja"}}};
  auto graded = grade_test(questions, object{{"q1", "karkoli"}});
  // With no graded question there is no percentage to turn into a grade, so the grade is empty
  // rather than "1". The question is still listed among the answers, with a null verdict.
  EXPECT_EQ(graded.totalQuestions, 0);
  EXPECT_EQ(graded.score, 0);
  EXPECT_EQ(graded.grade, "");
  EXPECT_TRUE(graded.answers.at(0).at("isCorrect").is_null());
}
