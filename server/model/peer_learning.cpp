/*
 * Describes how four peer learning structs map to their tables, pairing each column name with a
 * member pointer. Each table() builds its description on the first call and returns that same
 * object afterwards. The typed filters in query.hpp look up column names through it, so a field
 * used in a filter, ordering or assignment has to be listed here.
 */
#include "model/peer_learning.hpp"

namespace tavrel::model {

// This struct has no createdAt, so submittedAt takes the place that createdAt has in the other
// three tables.
const Table<PeerSubmission>& PeerSubmission::table() {
  static const Table<PeerSubmission> t(
      "peer_submissions",
      {column("id", &PeerSubmission::id), column("authorId", &PeerSubmission::authorId),
       column("title", &PeerSubmission::title), column("description", &PeerSubmission::description),
       column("type", &PeerSubmission::type), column("content", &PeerSubmission::content),
       column("dueDate", &PeerSubmission::dueDate), column("status", &PeerSubmission::status),
       column("submittedAt", &PeerSubmission::submittedAt)},
      &PeerSubmission::submittedAt);
  return t;
}

// reviewerId is mapped for anonymous reviews too, so code that shows a record to others has to
// check isAnonymous and hide the reviewer itself.
const Table<ReviewRecord>& ReviewRecord::table() {
  static const Table<ReviewRecord> t(
      "peer_reviews",
      {column("id", &ReviewRecord::id), column("submissionId", &ReviewRecord::submissionId),
       column("reviewerId", &ReviewRecord::reviewerId), column("rating", &ReviewRecord::rating),
       column("comments", &ReviewRecord::comments), column("strengths", &ReviewRecord::strengths),
       column("improvements", &ReviewRecord::improvements), column("isAnonymous", &ReviewRecord::isAnonymous),
       column("helpful", &ReviewRecord::helpful), column("createdAt", &ReviewRecord::createdAt)},
      &ReviewRecord::createdAt);
  return t;
}

// The only table here that also passes an updatedAt member, after createdAt; the order of these
// two arguments matters, since both are Timestamp fields.
const Table<MentorProfile>& MentorProfile::table() {
  static const Table<MentorProfile> t(
      "mentor_profiles",
      {column("id", &MentorProfile::id), column("userId", &MentorProfile::userId),
       column("subjects", &MentorProfile::subjects), column("grade", &MentorProfile::grade),
       column("bio", &MentorProfile::bio), column("availability", &MentorProfile::availability),
       column("createdAt", &MentorProfile::createdAt), column("updatedAt", &MentorProfile::updatedAt)},
      &MentorProfile::createdAt, &MentorProfile::updatedAt);
  return t;
}

// mentorId corresponds to MentorProfile::userId, not MentorProfile::id, so match on userId when
// looking up a session's mentor profile.
const Table<MentoringSession>& MentoringSession::table() {
  static const Table<MentoringSession> t(
      "mentoring_sessions",
      {column("id", &MentoringSession::id), column("mentorId", &MentoringSession::mentorId),
       column("menteeId", &MentoringSession::menteeId), column("subject", &MentoringSession::subject),
       column("topic", &MentoringSession::topic), column("preferredTime", &MentoringSession::preferredTime),
       column("scheduledAt", &MentoringSession::scheduledAt), column("duration", &MentoringSession::duration),
       column("status", &MentoringSession::status), column("notes", &MentoringSession::notes),
       column("createdAt", &MentoringSession::createdAt)},
      &MentoringSession::createdAt);
  return t;
}

}  // namespace tavrel::model
