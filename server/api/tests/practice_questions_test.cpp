// Questions found in a model's reply: only well-formed lists are taken, and they get ids.
#include <gtest/gtest.h>

#include "api/students/practice_questions.hpp"

using namespace tavrel::api;

TEST(PracticeQuestions, ListInProseIsTakenWithIds) {
  // Ids follow the position in the list: the model's own "x" is replaced by q1, and the second
  // question, which came without an id, gets q2. Spaces around the question text are trimmed.
  auto list = questions_from_reply(
      "Tukaj so vprašanja:\n```json\n[{\"id\":\"x\",\"type\":\"multiple-choice\",\"question\":\"2+2?\","
      "\"options\":[\"3\",\"4\"],\"correctAnswer\":\"4\"},{\"type\":\"essay\",\"question\":\" Opiši \"}]\n```");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(list->at(0).at("id"), "q1");
  EXPECT_EQ(list->at(1).at("id"), "q2");
  EXPECT_EQ(list->at(1).at("question"), "Opiši");
}

TEST(PracticeQuestions, MalformedRepliesGiveNothing) {
  // One bad entry refuses the whole list, as the case with a valid first question and an essay
  // without text shows. A multiple-choice question needs its correct answer among the options, and
  // a single option is not enough even when it matches.
  const char* replies[] = {
      "no list here",
      "[]",
      "[1, 2]",
      R"([{"type":"quiz","question":"?"}])",
      R"([{"type":"short-answer","question":""}])",
      R"([{"type":"multiple-choice","question":"?","options":["a","b"],"correctAnswer":"c"}])",
      R"([{"type":"multiple-choice","question":"?","options":["a"],"correctAnswer":"a"}])",
      R"([{"type":"short-answer","question":"ok"}, {"type":"essay"}])",
      "[{\"type\":\"short-answer\",\"question\":\"unterminated\"",
  };
  for (const char* reply : replies) EXPECT_FALSE(questions_from_reply(reply)) << reply;
}

TEST(PracticeQuestions, FallbackHasAnId) {
  auto list = fallback_questions();
  // The size is asserted first because the lines below index the list.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].at("id"), "q1");
  EXPECT_EQ(list[0].at("question"), "Primer vprašanja");
}
