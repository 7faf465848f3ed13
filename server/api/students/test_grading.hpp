#pragma once
// Grading of a practice test: each question judged against its answer key, the school grade 1-5
// from the share of correct answers, and written feedback naming what to revise.
#include <string>

#include <boost/json.hpp>

namespace tavrel::api {

struct GradedTest {
  int score = 0;            // correct answers
  int totalQuestions = 0;   // questions with an answer key; the others are not graded
  int percent = 0;          // whole per cent of correct answers
  std::string grade;        // "1" to "5"; empty when no question could be graded
  std::string feedback;
  // { questionId, answer, isCorrect, graded, correctAnswer?, explanation? } per question, in test order
  boost::json::array answers;
};

// The school grade for a per cent score: 90 and above "5", 75 "4", 60 "3", 50 "2", below "1".
std::string school_grade(int percent);

// `questions` as stored (objects with id, type, question and an optional correctAnswer and explanation);
// `answers` maps question ids to answer texts. A question without an answer key (an essay, the
// sample question) is not graded: its review item has isCorrect null and it stays out of the score.
GradedTest grade_test(const boost::json::array& questions, const boost::json::object& answers);

}  // namespace tavrel::api
