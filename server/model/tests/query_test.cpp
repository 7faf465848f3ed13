// The SQL text built for queries: values only ever appear as bound parameters.
#include <gtest/gtest.h>

#include "model/entities.hpp"
#include "model/material_search.hpp"
#include "model/query.hpp"
#include "model/relations.hpp"
#include "model/statement.hpp"

using namespace tavrel::model;

namespace {

template <class E>
Statement select_of(const Query<E>& q) {
  return select_statement(E::table().shape(), q.clauses());
}

}  // namespace

TEST(QuerySql, CombinesFiltersWithBoundValues) {
  const std::vector<std::string> courses = {"c1", "c2"};
  auto q = Query<Material>(eq(&Material::studentId, "u'1") || eq(&Material::teacherId, "u'1") ||
                           in(&Material::courseId, courses));
  auto st = select_of(q);
  EXPECT_EQ(st.text,
            "SELECT id, title, type, content, url, course_id, teacher_id, student_id, completed, created_at, topic_id "
            "FROM materials WHERE ((student_id = :p0 OR teacher_id = :p1) OR course_id IN (:p2, :p3))");
  ASSERT_EQ(st.params.size(), 4u);
  EXPECT_EQ(std::get<std::string>(st.params[0]), "u'1");
  EXPECT_EQ(std::get<std::string>(st.params[3]), "c2");
}

TEST(QuerySql, OrdersLimitsAndMatchesRelatedRows) {
  auto q = Query<Group>(in_related(&Group::id, &GroupMember::groupId, eq(&GroupMember::studentId, "u1")))
               .order_by(&Group::createdAt, Order::Desc)
               .limit(10)
               .offset(20);
  auto st = select_of(q);
  EXPECT_EQ(st.text,
            "SELECT id, name, description, teacher_id, subject, max_members, created_at FROM study_groups WHERE id IN "
            "(SELECT group_id FROM group_members WHERE student_id = :p0) ORDER BY created_at DESC "
            "LIMIT :p1 OFFSET :p2");
  EXPECT_EQ(std::get<std::int64_t>(st.params[1]), 10);
}

TEST(QuerySql, NullComparisonsAndEmptyListsNeedNoParameters) {
  auto st = select_of(Query<Material>(eq(&Material::courseId, std::nullopt))
                          .where(in(&Material::id, std::vector<std::string>{})));
  EXPECT_NE(st.text.find("WHERE (course_id IS NULL AND 1 = 0)"), std::string::npos) << st.text;
  EXPECT_TRUE(st.params.empty());
}

TEST(QuerySql, DatesAndBooleansBindAsIntegers) {
  auto from = timestamp_from_ms(1000);
  auto st = select_of(Query<DailyActivity>(between(&DailyActivity::date, from, from + std::chrono::days{1})));
  EXPECT_NE(st.text.find("(activity_date >= :p0 AND activity_date <= :p1)"), std::string::npos) << st.text;
  EXPECT_EQ(std::get<std::int64_t>(st.params[1]), 1000 + 86400000);
  auto b = select_of(Query<Progress>(eq(&Progress::completed, true)));
  EXPECT_EQ(std::get<std::int64_t>(b.params[0]), 1);
}

TEST(EntityJson, UsesFieldNamesDatesAndNeverThePassword) {
  User user;
  user.id = "u1";
  user.email = "a@b.c";
  user.password = "$2b$12$hash";
  user.createdAt = timestamp_from_ms(1709251199999);
  auto json = user.to_json();
  EXPECT_FALSE(json.contains("password"));
  EXPECT_EQ(json.at("createdAt").as_string(), "2024-02-29T23:59:59.999Z");
  EXPECT_TRUE(json.at("name").is_null());
  EXPECT_EQ(json.at("role").as_string(), "STUDENT");
  EXPECT_TRUE(json.contains("teacherId"));

  StudentProfile profile;
  profile.strengths = {"algebra", "\"quoted\""};
  auto p = profile.to_json();
  EXPECT_EQ(p.at("strengths").as_array().size(), 2u);
  EXPECT_TRUE(p.at("lastActivity").is_null());

  FlashcardReview review;
  EXPECT_TRUE(review.to_json().contains("interval"));
}

TEST(Relations, CollectKeysGroupRowsAndPickFields) {
  std::vector<Material> materials(4);
  materials[0].courseId = "c1";
  materials[1].courseId = "c2";
  materials[2].courseId = "c1";
  materials[0].id = "m0";
  materials[1].id = "m1";
  materials[2].id = "m2";
  materials[3].id = "m3";  // no course
  EXPECT_EQ(pluck(materials, &Material::courseId), (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(pluck(materials, &Material::id).size(), 4u);

  std::vector<CourseEnrollment> enrollments(3);
  enrollments[0].courseId = "a";
  enrollments[1].courseId = "b";
  enrollments[2].courseId = "a";
  enrollments[2].id = "third";
  auto groups = group_by(enrollments, &CourseEnrollment::courseId);
  ASSERT_EQ(groups["a"].size(), 2u);
  EXPECT_EQ(groups["a"][1].id, "third");

  User user;
  user.id = "u1";
  user.email = "a@b.c";
  user.password = "hash";
  auto summary = pick(user.to_json(), {"id", "name", "email", "password"});
  EXPECT_EQ(summary.size(), 3u);
  EXPECT_EQ(boost::json::value_from(std::vector<User>{user}).as_array().front().as_object().count("password"),
            0u);
  EXPECT_EQ(to_json_array(std::vector<User>{user, user}).size(), 2u);
}

TEST(SearchTerms, KeepSubjectWordsAsLowerCaseWordBeginnings) {
  const struct {
    const char* text;
    std::vector<std::string> terms;
  } cases[] = {
      {"Kako poteka fotosinteza?", {"potek", "fotosintez"}},
      {"ČEBELE in Žuželke", {"čebel", "žuželk"}},
      {"What is the Pythagorean theorem?", {"pythagorea", "theore"}},
      {"a, b; to je", {}},
      {"fotosinteza fotosinteze FOTOSINTEZO", {"fotosintez"}},
      {"\"x\" OR y* NEAR(z) 'a'::b & c | !d", {"near"}},
      {"lava:* +magma -ash", {"lava", "magm", "ash"}},
      {"svetloba\xff\xfe" "klorofil", {"svetlob", "klorofi"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tavrel::model::search_terms(c.text), c.terms) << c.text;
  EXPECT_EQ(tavrel::model::search_terms("alpha beta gamma delta", 2), (std::vector<std::string>{"alph", "beta"}));
}
