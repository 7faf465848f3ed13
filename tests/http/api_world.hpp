// One running server per test program, with accounts made on demand, for the HTTP tests of the JSON
// API. Every account has an e-mail of its own, and tests search lists rather than compare them whole,
// so they hold on any store the server is given (a fresh SQLite file, or PostgreSQL with
// TAVREL_TEST_PG_URL).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "support/http_client.hpp"
#include "support/server_process.hpp"

namespace tavrel::testing {

inline constexpr const char* kTestPassword = "secret-pass";

struct Account {
  std::string id;
  std::string email;
  std::string role;
  std::shared_ptr<HttpClient> client;  // signed in
  HttpClient& http() const { return *client; }
};

class ApiWorld {
 public:
  // Started at first use, stopped when the test program ends.
  static ServerProcess& server() {
    static std::mutex starting;  // tests that race requests may ask for it from several threads
    std::lock_guard lock(starting);
    auto& slot = instance();
    if (!slot) slot = std::make_unique<ServerProcess>();
    return *slot;
  }
  static void stop() { instance().reset(); }

  // A new address no other account of this or an earlier run has.
  static std::string unique_email(const std::string& hint) {
    static std::atomic<int> counter{0};
    static const std::string run = std::to_string(std::random_device{}());
    return hint + "-" + run + "-" + std::to_string(++counter) + "@example.com";
  }

  // Creates an account through the command line and signs it in.
  static Account account(const std::string& role, const std::string& hint = "user") {
    Account a;
    a.email = unique_email(hint);
    a.role = role;
    server().create_user(a.email, kTestPassword, role, hint);
    a.client = std::make_shared<HttpClient>(server().port());
    if (!a.client->sign_in(a.email, kTestPassword)) throw std::runtime_error("sign-in failed for " + a.email);
    auto me = HttpClient::json(a.client->get("/api/users/me"));
    a.id = std::string(me.at("id").as_string());
    return a;
  }

  static HttpClient anonymous() { return HttpClient(server().port()); }

 private:
  static std::unique_ptr<ServerProcess>& instance() {
    static std::unique_ptr<ServerProcess> server;
    return server;
  }
};

class ApiWorldEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { ApiWorld::stop(); }
};

inline ::testing::Environment* const kApiWorldEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApiWorldEnvironment);

// The element of a JSON array whose `field` equals `value`; null when there is none.
inline boost::json::value find_by(const boost::json::value& list, const std::string& field,
                                  const std::string& value) {
  if (!list.is_array()) return nullptr;
  for (const auto& item : list.as_array()) {
    if (item.is_object() && item.as_object().contains(field) && item.at(field).is_string() &&
        item.at(field).as_string() == value) {
      return item;
    }
  }
  return nullptr;
}

// A JSON text as a std::string (other values in their JSON form), for comparing with ids and e-mails.
inline std::string as_text(const boost::json::value& v) {
  return v.is_string() ? std::string(v.get_string()) : boost::json::serialize(v);
}

// An administrator makes `teacher_id` responsible for the student (empty: no teacher), as the
// administrators' account form does; the answer of that write.
inline http::Response assign_teacher(HttpClient& admin, const Account& student, const std::string& teacher_id) {
  auto me = HttpClient::json(student.http().get("/api/users/me"));
  boost::json::object form{{"name", me.at("name")}, {"email", student.email}, {"role", student.role}};
  form["teacherId"] = teacher_id.empty() ? boost::json::value(nullptr) : boost::json::value(teacher_id);
  return admin.post_json("/api/admin/users/" + student.id, form, http::Verb::put);
}

// The student's consent to a course: the teacher invites them by e-mail and they accept the invitation.
// The answer of the acceptance (200 with the enrollment).
inline http::Response invite_and_accept(HttpClient& teacher, const Account& student, const std::string& course_id) {
  auto invited = teacher.post_json("/api/course-members", boost::json::object{{"courseId", course_id}, {"email", student.email}});
  if (invited.result_int() != 202) return invited;
  const std::string invitation(HttpClient::json(invited).at("id").as_string());
  return student.http().post_json("/api/course-invitations/" + invitation + "/accept", boost::json::object{});
}

inline std::string error_of(const http::Response& res) {
  auto body = HttpClient::json(res);
  if (!body.is_object() || !body.as_object().contains("error") || !body.at("error").is_string()) return "";
  return std::string(body.at("error").as_string());
}

}  // namespace tavrel::testing
