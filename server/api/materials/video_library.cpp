/*
 * Builds the JSON of video materials from several tables and stores new ones. Listing finds the
 * readable materials, loads their video rows, filters by kind, and hands both to video_json, which
 * joins in courses, teachers and views. Publishing writes the material and then its video row, and
 * passes the pair through the same video_json, so a new entry has the shape of a list entry. The
 * material row decides who may read; the video row carries live state, room, duration and
 * thumbnail.
 */
#include "api/materials/video_library.hpp"

#include <algorithm>

#include "base/random_text.hpp"
#include "model/ids.hpp"
#include "model/material_search.hpp"
#include "model/relations.hpp"

namespace tavrel::api {

namespace {

using model::Material;
using model::VideoSession;

// 32 hex digits: 128 random bits, so nobody finds a course's live session by guessing its room.
std::string new_meeting_id() { return "tavrel-" + random_text(32, kLowerHex); }

// Indexes rows by one string member so that video_json can join without a query per material.
// emplace keeps the first row of a key: a later row with the same key is dropped.
template <class E>
std::unordered_map<std::string, E> by_key(std::vector<E> rows, std::string E::*key) {
  std::unordered_map<std::string, E> out;
  for (auto& row : rows) {
    // The key is copied out before the row is moved, since the move may empty the very member it
    // is read from.
    std::string k = row.*key;
    out.emplace(std::move(k), std::move(row));
  }
  return out;
}

boost::json::array video_json(Services& services, const std::string& user_id, const std::vector<Material>& materials,
                              const std::unordered_map<std::string, VideoSession>& sessions) {
  // Courses, teachers and views are each fetched with one query over all the ids, so 100 videos
  // cost three queries here rather than 300. The views query is limited to user_id, because
  // progress is personal.
  const auto ids = model::pluck(materials, &Material::id);
  auto courses = by_key(services.store.course().find_many(model::in(&model::Course::id,
                                                                     model::pluck(materials, &Material::courseId))),
                        &model::Course::id);
  auto teachers = by_key(
      services.store.user().find_many(model::in(&model::User::id, model::pluck(materials, &Material::teacherId))),
      &model::User::id);
  auto views = by_key(services.store.materialView().find_many(
                          model::in(&model::MaterialView::materialId, ids) &&
                          model::eq(&model::MaterialView::userId, user_id)),
                      &model::MaterialView::materialId);
  boost::json::array out;
  for (const auto& m : materials) {
    auto session = sessions.find(m.id);
    // A material may have no video row; it is then shown as not live, with null duration,
    // thumbnail and meeting id.
    const VideoSession* video = session == sessions.end() ? nullptr : &session->second;
    boost::json::object item{{"id", m.id},       {"title", m.title}, {"type", m.type},
                             {"content", m.content}, {"isLive", video && video->isLive}};
    item["url"] = m.url ? boost::json::value(*m.url) : boost::json::value(nullptr);
    item["duration"] = video && video->duration ? boost::json::value(*video->duration) : nullptr;
    item["thumbnailUrl"] = video && video->thumbnailUrl ? boost::json::value(*video->thumbnailUrl) : nullptr;
    item["meetingId"] = video && video->meetingId ? boost::json::value(*video->meetingId) : nullptr;
    item["createdAt"] = m.to_json().at("createdAt");
    item["course"] = nullptr;
    if (m.courseId) {
      if (auto c = courses.find(*m.courseId); c != courses.end())
        item["course"] = boost::json::object{{"id", c->second.id}, {"title", c->second.title}};
    }
    // Unlike course, which may be null, teacher is an object in each entry; empty strings stand in
    // for a missing id or name.
    boost::json::object teacher{{"id", m.teacherId.value_or("")}, {"name", ""}};
    if (m.teacherId) {
      if (auto t = teachers.find(*m.teacherId); t != teachers.end()) teacher["name"] = t->second.name.value_or("");
    }
    item["teacher"] = std::move(teacher);
    // The reader's progress: a recording counts as watched once they have opened it.
    boost::json::array progress;
    if (auto v = views.find(m.id); v != views.end()) {
      progress.push_back(
          boost::json::object{{"completed", true}, {"lastAccessed", v->second.to_json().at("viewedAt")}});
    }
    item["materialProgresses"] = std::move(progress);
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

bool is_meeting_id(std::string_view text) {
  if (text.empty() || text.size() > 128) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

boost::json::array list_videos(Services& services, const std::string& user_id, const VideoFilter& filter) {
  model::Query<Material> query(model::readable_materials(user_id) && model::eq(&Material::type, std::string("video")));
  if (filter.meetingId) {
    query.where(model::in_related(&Material::id, &VideoSession::materialId,
                                  model::eq(&VideoSession::meetingId, *filter.meetingId)));
  }
  auto materials = services.store.material().find_many(query.order_by(&Material::createdAt, model::Order::Desc));
  auto sessions = by_key(services.store.videoSession().find_many(
                             model::in(&VideoSession::materialId, model::pluck(materials, &Material::id))),
                         &VideoSession::materialId);
  if (filter.kind != VideoFilter::Kind::All) {
    const bool live = filter.kind == VideoFilter::Kind::Live;
    std::erase_if(materials, [&](const Material& m) {
      auto s = sessions.find(m.id);
      // Drops the rows whose live state differs from the wanted one. For Live, a recording gives
      // false != true and is erased; for Recorded it gives false != false and stays. A material
      // without a video row counts as recorded.
      return (s != sessions.end() && s->second.isLive) != live;
    });
  }
  return video_json(services, user_id, materials, sessions);
}

boost::json::object publish_video(Services& services, VideoDraft draft, const std::string& teacher_id) {
  draft.material.type = "video";
  Material material;
  material.teacherId = teacher_id;
  material.studentId = teacher_id;
  VideoSession video;
  video.id = model::new_id();
  video.isLive = draft.isLive;
  video.duration = draft.duration;
  video.thumbnailUrl = std::move(draft.thumbnailUrl);
  if (draft.isLive) video.meetingId = new_meeting_id();
  // The material goes first because the video row needs its id. This moves draft.material alone;
  // the other draft fields were read above.
  material = save_material(services, std::move(draft.material), std::move(material), teacher_id);
  video.materialId = material.id;
  try {
    video = services.store.videoSession().create(std::move(video));
  } catch (...) {
    // A material without its video row would show as a recording the teacher never published.
    services.store.material().remove(material.id);
    throw;
  }
  std::unordered_map<std::string, VideoSession> sessions{{material.id, video}};
  // video_json emits one entry per material, so the single material passed here makes at(0) valid.
  return video_json(services, teacher_id, {material}, sessions).at(0).as_object();
}

// An unknown room and one whose material user_id may not read both give an empty result, so a
// caller cannot tell them apart.
std::optional<Material> readable_meeting(Services& services, const std::string& user_id,
                                         const std::string& meeting_id) {
  return services.store.material().find_first(model::Query<Material>(
      model::readable_materials(user_id) &&
      model::in_related(&Material::id, &VideoSession::materialId, model::eq(&VideoSession::meetingId, meeting_id))));
}

}  // namespace tavrel::api
