/*
 * Serves curriculum planning: the list of subjects, and the units that teachers and administrators
 * plan for themselves. A body is first read and checked into TopicFields and then applied to a new
 * or a stored unit, so creating and changing follow the same rules. Answers about units pass
 * through units_json, which adds the materials and quizzes made for them and a status worked out
 * for today. An update reads, checks and writes inside one locking transaction.
 */
#include "api/curriculum/curriculum_routes.hpp"

#include <algorithm>

#include "analytics/class_insights.hpp"
#include "api/common/endpoint.hpp"
#include "api/common/json_body.hpp"
#include "api/common/query_params.hpp"
#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"
#include "api/courses/course_fields.hpp"
#include "api/curriculum/topic_access.hpp"
#include "api/teacher/teacher_access.hpp"
#include "model/relations.hpp"
#include "model/teaching.hpp"

namespace tavrel::api {

namespace {

using model::CurriculumSubject;
using model::CurriculumTopic;
using model::Material;
using model::Quiz;

constexpr std::size_t kMaxObjectivesLength = 20000;
constexpr std::size_t kMaxGradeLevelLength = 64;

// The match is exact: "Beginner" with a capital is refused.
bool is_difficulty(const std::string& value) {
  return value == "beginner" || value == "intermediate" || value == "advanced";
}

// Where the unit stands on the calendar today: "completed" after its end day, "in-progress" from
// its start day, else "planned".
const char* status_of(const CurriculumTopic& topic, const std::string& today) {
  // Days are texts in the form YYYY-MM-DD, so comparing them as text puts them in calendar order.
  // A unit from 2025-03-03 to 2025-03-09 is still "in-progress" on 2025-03-09, because the end day
  // is not less than today, and becomes "completed" on 2025-03-10. A unit with no start day stays
  // "planned" until its end day has passed.
  if (topic.endDate && *topic.endDate < today) return "completed";
  if (topic.startDate && *topic.startDate <= today) return "in-progress";
  return "planned";
}

// The units with what was made for them: `resources` (the materials' id, title and type), the counts
// `materials` and `quizzes`, the display `title` and the calendar `status`.
boost::json::array units_json(model::Database& db, const std::vector<CurriculumTopic>& topics) {
  const auto ids = model::pluck(topics, &CurriculumTopic::id);
  const auto materials = model::Repository<Material>(db).find_many(
      model::Query<Material>(model::in(&Material::topicId, ids)).order_by(&Material::createdAt));
  // Counts quizzes per unit in one call. A unit without quizzes has no entry in the result, which
  // is why the loop below falls back to 0.
  const auto quiz_counts =
      model::quizzes(db).count_by(&Quiz::topicId, model::Query<Quiz>(model::in(&Quiz::topicId, ids)));
  // Taken once, so that the units of one answer are judged against the same day even around
  // midnight.
  const auto today = analytics::calendar_day(model::now());
  boost::json::array out;
  for (const auto& topic : topics) {
    boost::json::array resources;
    for (const auto& m : materials) {
      // Materials arrive oldest first, and this scan keeps that order within each unit.
      if (m.topicId == topic.id) resources.push_back({{"id", m.id}, {"title", m.title}, {"type", m.type}});
    }
    auto json = topic.to_json();
    const auto quizzes = quiz_counts.find(topic.id);
    json["title"] = topic.name;
    json["status"] = status_of(topic, today);
    // The size has to be read before `resources` is moved into the answer below; afterwards the
    // array no longer holds its rows.
    json["materials"] = resources.size();
    json["quizzes"] = quizzes == quiz_counts.end() ? 0 : quizzes->second;
    json["resources"] = std::move(resources);
    out.push_back(std::move(json));
  }
  return out;
}

http::Response list_subjects(Services& services, http::RequestContext& ctx) {
  // Called for its refusal alone: subjects are the same for whoever is let in, so the result is
  // not needed.
  require_staff(services, ctx);
  auto subjects = model::curriculumSubjects(services.store.database())
                      .find_many(model::Query<CurriculumSubject>().order_by(&CurriculumSubject::position));
  boost::json::array out;
  for (const auto& s : subjects) out.push_back({{"id", s.id}, {"code", s.code}, {"name", s.name}});
  return http::json_response(200, std::move(out));
}

http::Response list_topics(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  // The filter is the caller's own id, so administrators too see just the units they planned
  // themselves.
  model::Query<CurriculumTopic> query(model::eq(&CurriculumTopic::teacherId, staff.id()));
  if (auto code = single_query(ctx, "subjectCode"))
    query.where(model::eq(&CurriculumTopic::subjectCode, *code));
  auto& db = services.store.database();
  // This order matters although the list is sorted again: the stable sort keeps it among undated
  // units and among units that start on the same day.
  auto topics = model::curriculumTopics(db).find_many(query.order_by(&CurriculumTopic::createdAt));
  // A timeline: dated units by start day, undated ones after them in the order they were planned.
  std::stable_sort(topics.begin(), topics.end(), [](const CurriculumTopic& a, const CurriculumTopic& b) {
    // When a day is missing, `a` goes first only if it has one and `b` has not, so two undated
    // units count as equal, as a sort requires. Starts of none, 2025-03-10 and 2025-03-03 come out
    // as 2025-03-03, 2025-03-10, none.
    if (!a.startDate || !b.startDate) return a.startDate.has_value() && !b.startDate.has_value();
    return *a.startDate < *b.startDate;
  });
  return http::json_response(200, units_json(db, topics));
}

// Gives an empty result when the body holds no day, which apply() takes as "leave the stored day
// alone".
std::optional<std::string> calendar_day_field(const JsonBody& body, std::string_view name) {
  auto day = body.text(name, 10);
  if (day && !is_calendar_day(*day)) body.refuse_field(name, "a date YYYY-MM-DD");
  return day;
}

// The fields a unit is planned with; each is applied only when the body names it. Objectives and the
// description may be emptied on purpose, so an empty text is a value for them.
struct TopicFields {
  std::optional<std::string> subjectCode, name, description, learningObjectives, startDate, endDate,
      difficulty, gradeLevelId;

  // Makes the checks that need nothing but the body. Those that need the database or the unit's
  // stored values wait for apply().
  static TopicFields read(const JsonBody& body) {
    TopicFields f;
    f.subjectCode = body.text("subjectCode", kMaxIdLength);
    f.name = body.text("name", kMaxTitleLength);
    // A name of spaces alone would become empty when apply() trims it, so it is refused here.
    if (f.name && trim(*f.name).empty()) body.refuse_field("name", "a non-blank title");
    f.description = body.text_as_given("description", kMaxDescriptionLength);
    f.learningObjectives = body.text_as_given("learningObjectives", kMaxObjectivesLength);
    f.startDate = calendar_day_field(body, "startDate");
    f.endDate = calendar_day_field(body, "endDate");
    // The limit of 20 leaves room for the longest accepted value, "intermediate", with its 12
    // letters.
    f.difficulty = body.text("difficulty", 20);
    if (f.difficulty && !is_difficulty(*f.difficulty))
      body.refuse_field("difficulty", "beginner, intermediate or advanced");
    f.gradeLevelId = body.text("gradeLevelId", kMaxGradeLevelLength);
    return f;
  }

  // Changes `topic` step by step and may refuse halfway. That does no harm as long as callers
  // store the unit after this returns, as both do.
  void apply(model::Database& db, CurriculumTopic& topic) const {
    if (subjectCode) {
      // The code must belong to an existing subject, so a unit cannot be filed under one that the
      // subject list does not show.
      if (!model::curriculumSubjects(db).find_by(&CurriculumSubject::code, *subjectCode))
        refuse(400, "Unknown subject");
      topic.subjectCode = *subjectCode;
    }
    if (name) topic.name = trim(*name);
    if (description) topic.description = *description;
    if (learningObjectives) topic.learningObjectives = *learningObjectives;
    if (startDate) topic.startDate = startDate;
    if (endDate) topic.endDate = endDate;
    if (difficulty) topic.difficulty = difficulty;
    if (gradeLevelId) topic.gradeLevelId = gradeLevelId;
    // Runs on the merged unit, not on the body alone. With 2025-03-03 to 2025-03-14 stored, a body
    // holding just the start day 2025-03-20 is refused. Equal days pass, as a unit may last one
    // day.
    if (topic.startDate && topic.endDate && *topic.endDate < *topic.startDate)
      refuse(400, "The end date is before the start date");
  }
};

http::Response create_topic(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto fields = TopicFields::read(body);
  // Subject and name are demanded here and not in TopicFields::read, because an update may leave
  // them out.
  if (!fields.subjectCode) refuse(400, "Subject is required");
  if (!fields.name) refuse(400, "Name is required");
  auto& db = services.store.database();
  CurriculumTopic topic;
  topic.teacherId = staff.id();
  fields.apply(db, topic);
  topic = model::curriculumTopics(db).create(topic);
  // Passing a list of one gives the new unit the same shape as in the GET answer.
  return http::json_response(201, units_json(db, {topic}).at(0));
}

http::Response update_topic(Services& services, http::RequestContext& ctx) {
  auto staff = require_staff(services, ctx);
  auto body = JsonBody::parse(ctx);
  auto id = body.id("id");
  if (!id) refuse(400, "id is required");
  // The body is checked before the transaction opens, so a faulty field is refused without taking
  // the lock.
  auto fields = TopicFields::read(body);
  boost::json::value answer;
  // The stored dates decide whether a new one fits: read and write under one lock.
  services.store.transaction(
      [&](model::Repositories& tx) {
        auto& db = tx.database();
        // Takes the row lock before the unit is read for merging. Otherwise two updates could each
        // pass the date check against old values and together store an end before the start.
        if (!model::curriculumTopics(db).find_for_update(*id)) refuse(404, "Topic not found");
        // Uses the transaction's own connection, so ownership and dates are read under the lock
        // taken above.
        auto topic = require_own_topic(db, staff.id(), *id);
        fields.apply(db, topic);
        model::curriculumTopics(db).update(topic);
        // Built while the transaction's connection is at hand and kept outside the lambda, so that
        // the response is made once the transaction has finished.
        answer = units_json(db, {topic}).at(0);
      },
      model::TransactionMode::Locking);
  return http::json_response(200, std::move(answer));
}

}  // namespace

void register_curriculum(http::Router& router, Services& services) {
  router.route("/api/curriculum/subjects")
      .get(endpoint(services, {.log_message = "Error fetching curriculum subjects:"}, list_subjects));
  router.route("/api/curriculum/topics")
      .get(endpoint(services, {.log_message = "Error fetching curriculum topics:"}, list_topics))
      .post(endpoint(services, {.log_message = "Error creating curriculum topic:"}, create_topic))
      .put(endpoint(services, {.log_message = "Error updating curriculum topic:"}, update_topic));
}

}  // namespace tavrel::api
