/*
 * Turns enrollments, material views and graded results into per-course scores, ranked topics and
 * study suggestions. enrolled_courses gathers each course with its opened and total materials;
 * knowledge_map joins those counts with the results matched by belongs_to. study_suggestions takes
 * the output of weakest_topics first and fills the remaining places from enrolled_courses.
 * record_material_view is the one writer here, and the rows it stores are what later count as
 * opened materials.
 */
#include "domain/learning_insights.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include <boost/json.hpp>

#include "domain/study_activity.hpp"
#include "domain/study_record.hpp"
#include "model/errors.hpp"
#include "model/relations.hpp"

namespace tavrel::domain {

namespace {

using model::Course;
using model::CourseEnrollment;
using model::Material;
using model::MaterialView;

constexpr double kWeakAverage = 70.0;
constexpr std::size_t kMaxSuggestions = 5;

std::string lowercase(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // non-ASCII bytes become where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The first `count` characters of UTF-8 text, never splitting one.
std::string leading_chars(const std::string& text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t taken = 0; i < text.size() && taken < count; ++taken) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the character: "č" starts with 0xC4, so the index moves by
    // 2. A stray continuation byte counts as one character.
    i += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  }
  // A character cut off at the end of the text can push i past the size, hence the min.
  return text.substr(0, std::min(i, text.size()));
}

// A short code shown inside a course's node: the initials of a title of several words, else its
// first three letters, in capitals (ASCII letters are raised; others are kept as they are).
std::string course_code(const std::string& title) {
  std::vector<std::string> words;
  std::string word;
  for (char c : title) {
    if (c == ' ' || c == '-') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  std::string code;
  // "Uvod v programiranje" gives "UVP" and "Physics" gives "PHY". A fourth word and later ones add
  // nothing, and a title of only spaces and hyphens leaves the code empty.
  if (words.size() >= 2) {
    for (std::size_t i = 0; i < words.size() && i < 3; ++i) code += leading_chars(words[i], 1);
  } else if (!words.empty()) {
    code = leading_chars(words[0], 3);
  }
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
  return code;
}

// accessedMaterials rises only together with totalMaterials, so it never exceeds it.
struct EnrolledCourse {
  Course course;
  int totalMaterials = 0;
  int accessedMaterials = 0;
};

// The student's enrolled courses in enrollment order, each with its material counts.
std::vector<EnrolledCourse> enrolled_courses(model::Store& store, const std::string& student_id) {
  auto enrollments = store.courseEnrollment().find_many(
      model::Query<CourseEnrollment>(model::eq(&CourseEnrollment::studentId, student_id))
          .order_by(&CourseEnrollment::enrolledAt));
  const auto course_ids = model::pluck(enrollments, &CourseEnrollment::courseId);
  // Indexed by id so that the loop below can walk the enrollments and keep their order, whatever
  // order the courses arrive in.
  auto courses = model::index_by_id(store.course().find_many(model::in(&Course::id, course_ids)));
  auto materials = store.material().find_many(model::Query<Material>(model::in(&Material::courseId, course_ids)));
  auto views = store.materialView().find_many(model::Query<MaterialView>(
      model::eq(&MaterialView::userId, student_id) &&
      model::in(&MaterialView::materialId, model::pluck(materials, &Material::id))));
  // A set, so several view rows for one material still count as one opened material.
  std::set<std::string> opened;
  for (const auto& view : views) opened.insert(view.materialId);

  std::vector<EnrolledCourse> out;
  std::set<std::string> seen;
  for (const auto& enrollment : enrollments) {
    auto course = courses.find(enrollment.courseId);
    // Skips an enrollment whose course was not found and a repeated enrollment in the same course,
    // so each course appears once.
    if (course == courses.end() || !seen.insert(enrollment.courseId).second) continue;
    EnrolledCourse entry{course->second};
    for (const auto& material : materials) {
      if (material.courseId != course->first) continue;
      ++entry.totalMaterials;
      if (opened.contains(material.id)) ++entry.accessedMaterials;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

// The whole title must match, not a part of it. A result whose subject names one course and whose
// topic names another counts towards both.
bool belongs_to(const ScoredResult& result, const Course& course) {
  const auto title = lowercase(course.title);
  return lowercase(result.subject) == title || lowercase(result.topic) == title;
}

}  // namespace

// A score on a boundary takes the higher band: 50 is intermediate, 70 advanced and 85 expert.
const char* knowledge_level(double score) {
  if (score < 50) return "beginner";
  if (score < 70) return "intermediate";
  if (score < 85) return "advanced";
  return "expert";
}

boost::json::object knowledge_map(model::Store& store, const std::string& student_id) {
  const auto courses = enrolled_courses(store, student_id);
  const auto results = scored_results(store, student_id);
  boost::json::array nodes;
  int active = 0;
  double active_score_sum = 0;
  for (const auto& entry : courses) {
    int quizzes = 0;
    double quiz_sum = 0;
    std::set<std::string> topics;
    for (const auto& result : results) {
      if (!belongs_to(result, entry.course)) continue;
      ++quizzes;
      quiz_sum += result.percent;
      topics.insert(result.topic);
    }
    // Both ratios read as 0 when there is nothing to divide by. With a quiz average of 80 and 1 of
    // 4 materials opened, the score below is 0.7 * 80 + 0.3 * 25 = 63.5; with no quizzes, the same
    // materials give 12.5.
    const double quiz_average = quizzes ? quiz_sum / quizzes : 0;
    const double material_share =
        entry.totalMaterials ? 100.0 * entry.accessedMaterials / entry.totalMaterials : 0;
    // Test results weigh most; opened materials alone reach at most half.
    const double score = quizzes ? 0.7 * quiz_average + 0.3 * material_share : 0.5 * material_share;
    const bool has_activity = quizzes > 0 || entry.accessedMaterials > 0;
    if (has_activity) {
      ++active;
      active_score_sum += score;
    }
    boost::json::array topic_list;
    for (const auto& topic : topics) topic_list.emplace_back(topic);
    // The level comes from the unrounded score, so 69.96 is still intermediate although its score
    // rounds to 70.
    nodes.push_back({{"id", entry.course.id},
                     {"name", entry.course.title},
                     {"code", course_code(entry.course.title)},
                     {"score", round1(score)},
                     {"level", knowledge_level(score)},
                     {"totalMaterials", entry.totalMaterials},
                     {"accessedMaterials", entry.accessedMaterials},
                     {"totalQuizzes", quizzes},
                     {"completedQuizzes", quizzes},
                     {"averageQuizScore", round1(quiz_average)},
                     {"topics", std::move(topic_list)}});
  }
  // The rate is taken over all courses, the average over active ones only. With scores of 60 and
  // 80 and a third course untouched, the rate is 66.7 and the average 70.
  const auto total = static_cast<int>(courses.size());
  return {{"knowledgeMap", std::move(nodes)},
          {"statistics",
           {{"totalCourses", total},
            {"completedCourses", active},
            {"completionRate", total ? round1(100.0 * active / total) : 0.0},
            {"averageScore", active ? round1(active_score_sum / active) : 0.0}}}};
}

boost::json::array weakest_topics(model::Store& store, const std::string& student_id) {
  std::map<std::string, std::pair<double, int>> by_topic;
  for (const auto& result : scored_results(store, student_id)) {
    auto& [sum, count] = by_topic[result.topic];
    sum += result.percent;
    ++count;
  }
  std::vector<std::pair<std::string, double>> averages;
  for (const auto& [topic, totals] : by_topic) averages.emplace_back(topic, totals.first / totals.second);
  // The map yields topics in name order and the sort is stable, so topics with equal averages stay
  // in name order.
  std::stable_sort(averages.begin(), averages.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  boost::json::array out;
  for (const auto& [topic, average] : averages) out.push_back({{"topic", topic}, {"average", round1(average)}});
  return out;
}

boost::json::array study_suggestions(model::Store& store, const std::string& student_id) {
  boost::json::array out;
  for (const auto& item : weakest_topics(store, student_id)) {
    const double average = item.at("average").to_number<double>();
    // Stopping is enough because the topics arrive weakest first: once one reaches the threshold,
    // the rest do too. The average is already rounded, so 69.96 arrives as 70 and is not
    // suggested.
    if (average >= kWeakAverage || out.size() >= kMaxSuggestions) break;
    const std::string topic(item.at("topic").as_string());
    const bool basics = average < 50;
    out.push_back({{"topicId", "topic:" + topic},
                   {"topicName", topic},
                   {"reason", "Vaše povprečje na testih iz te teme je " +
                                  std::to_string(static_cast<int>(std::lround(average))) +
                                  " %. Ponovite snov in rešite še en test."},
                   {"difficulty", basics ? "beginner" : "intermediate"},
                   {"estimatedTime", basics ? 45 : 30},
                   {"prerequisites", boost::json::array{}}});
  }
  // Courses take only the places the weak topics left, in enrollment order: three weak topics
  // leave room for two courses.
  for (const auto& entry : enrolled_courses(store, student_id)) {
    if (out.size() >= kMaxSuggestions) break;
    const int unopened = entry.totalMaterials - entry.accessedMaterials;
    // Also passes over courses that have no materials at all.
    if (unopened <= 0) continue;
    // The estimate grows by 15 for each unopened material up to 60: three give 45, and four or
    // more give 60.
    out.push_back({{"topicId", "course:" + entry.course.id},
                   {"topicName", entry.course.title},
                   {"reason", "Odprli ste " + std::to_string(entry.accessedMaterials) + " od " +
                                  std::to_string(entry.totalMaterials) + " gradiv tega predmeta."},
                   {"difficulty", "beginner"},
                   {"estimatedTime", std::min(60, 15 * unopened)},
                   {"prerequisites", boost::json::array{}}});
  }
  return out;
}

bool record_material_view(model::Store& store, const std::string& student_id, const std::string& material_id) {
  MaterialView view;
  view.materialId = material_id;
  view.userId = student_id;
  try {
    // Answers the ordinary repeated opening without attempting an insert. Two simultaneous
    // requests can both count zero here; the uniqueness violation from create then decides which
    // of them was first.
    if (store.materialView().count(model::Query<MaterialView>(model::eq(&MaterialView::materialId, material_id) &&
                                                             model::eq(&MaterialView::userId, student_id))) > 0)
      return false;
    store.materialView().create(view);
  } catch (const model::UniqueViolation&) {
    return false;  // opened at the same moment in another request
  }
  // Reached only after create succeeded, so opening the same material again adds no further study
  // action.
  record_study_action(store, student_id, StudyAction::MaterialRead);
  return true;
}

}  // namespace tavrel::domain
