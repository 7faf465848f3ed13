#pragma once
// Peer learning: work students share for their classmates' reviews, and peer mentoring (students who offer
// to mentor subjects, and the sessions others ask them for). The reviews themselves are PeerReview rows.
#include <optional>
#include <string>

#include "model/repository.hpp"
#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

struct PeerSubmission {
  std::string id;
  std::string authorId;
  std::string title;
  std::string description;
  std::string type = "assignment";  // assignment, project, quiz or essay
  std::string content;
  std::optional<Timestamp> dueDate;
  std::string status = "pending";  // pending, reviewing or completed
  Timestamp submittedAt{};
  static const Table<PeerSubmission>& table();
};

// A whole row of peer_reviews: the review with its details. (PeerReview reads the columns that came first.)
struct ReviewRecord {
  std::string id;
  std::string submissionId;
  std::string reviewerId;
  int rating = 0;  // 1 to 5
  std::string comments;
  StringList strengths;
  StringList improvements;
  // Others never learn who wrote an anonymous review.
  bool isAnonymous = false;
  int helpful = 0;
  Timestamp createdAt{};
  static const Table<ReviewRecord>& table();
};

// A student who offers to mentor; one row per user.
struct MentorProfile {
  std::string id;
  std::string userId;
  StringList subjects;
  std::string grade;
  std::string bio;
  StringList availability;
  Timestamp createdAt{};
  Timestamp updatedAt{};
  static const Table<MentorProfile>& table();
};

struct MentoringSession {
  std::string id;
  std::string mentorId;  // the mentor's user id
  std::string menteeId;
  std::string subject;
  std::string topic;
  std::string preferredTime;
  Timestamp scheduledAt{};
  int duration = 30;  // minutes
  std::string status = "scheduled";
  std::string notes;
  Timestamp createdAt{};
  static const Table<MentoringSession>& table();
};

// `db` is the store's or a transaction's connection (Repositories::database()).
inline Repository<PeerSubmission> peerSubmissions(Database& db) {
  return Repository<PeerSubmission>(db);
}
inline Repository<ReviewRecord> reviewRecords(Database& db) {
  return Repository<ReviewRecord>(db);
}
inline Repository<MentorProfile> mentorProfiles(Database& db) {
  return Repository<MentorProfile>(db);
}
inline Repository<MentoringSession> mentoringSessions(Database& db) {
  return Repository<MentoringSession>(db);
}

}  // namespace tavrel::model
