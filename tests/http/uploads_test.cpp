// Uploaded material files: the size limit, the kind judged from the content, names the server makes,
// the answer headers, who may read a file, and the per-teacher quota. One server with small limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "api_test_helpers.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;

namespace {

constexpr const char* kBoundary = "----tavrel-test-boundary";
const std::string kPdf = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";

struct Part {
  std::string name;
  std::string value;
  std::string file_name = "";  // non-empty: a file part
};

std::string multipart(const std::vector<Part>& parts) {
  std::string body;
  for (const auto& part : parts) {
    body += "--" + std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
    if (!part.file_name.empty()) body += "; filename=\"" + part.file_name + "\"\r\nContent-Type: application/octet-stream";
    body += "\r\n\r\n" + part.value + "\r\n";
  }
  return body + "--" + kBoundary + "--\r\n";
}

http::Response post_form(HttpClient& client, const std::string& path, const std::vector<Part>& parts) {
  return client.request(http::Verb::post, path, multipart(parts),
                        {{"Content-Type", std::string("multipart/form-data; boundary=") + kBoundary}});
}

class Uploads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = std::make_unique<SeededServer>(
        ServerOptions{.env = {{"MAX_UPLOAD_BYTES", "16384"}, {"UPLOAD_QUOTA_BYTES", "40000"}}});
    auto& w = *world_;
    w.as("teacher", "TEACHER");
    w.as("other-teacher", "TEACHER");
    w.as("member");
    w.as("outsider");
    w.as("admin", "ADMIN");
    auto res = w.as("teacher").post_json("/api/courses", object{{"title", "Geografija"}});
    course_id_ = text_of(body_of(res), "id");
    // An administrator enrolls the member (no consent of the member's needed for the school's act).
    res = w.as("admin").post_json("/api/enrollments", object{{"courseId", course_id_}, {"studentId", w.id_of("member")}});
    ASSERT_EQ(status_of(res), 201u) << res.body();
    // The administrator also makes the teacher the member's own teacher, who may give them files of their own.
    const auto me = body_of(w.as("member").get("/api/users/me"));
    res = w.as("admin").post_json("/api/admin/users/" + w.id_of("member"),
                                  object{{"name", me.at("name")}, {"email", me.at("email")}, {"role", "STUDENT"},
                                         {"teacherId", w.id_of("teacher")}},
                                  http::Verb::put);
    ASSERT_EQ(status_of(res), 200u) << res.body();
  }
  static void TearDownTestSuite() { world_.reset(); }

  static SeededServer& world() { return *world_; }
  static HttpClient& as(const std::string& name) { return world_->as(name); }
  static std::filesystem::path upload_dir() { return world_->server().workdir() / "data" / "uploads"; }

  static http::Response upload(const std::string& who, const std::string& content, const std::string& file_name,
                               const std::string& type = "pdf") {
    return post_form(as(who), "/api/materials",
                     {{"title", "Zemljevid"}, {"type", type}, {"courseId", course_id_}, {"file", content, file_name}});
  }

  static inline std::unique_ptr<SeededServer> world_;
  static inline std::string course_id_;
};

}  // namespace

TEST_F(Uploads, ACoursePdfIsServedToItsTeacherAndStudentsOnly) {
  auto res = upload("teacher", kPdf, "../../zemljevid.pdf", "video");
  ASSERT_EQ(status_of(res), 201u) << res.body();
  auto material = body_of(res);
  // The kind comes from the content, whatever the form said.
  EXPECT_EQ(text_of(material, "type"), "pdf");
  const std::string url = text_of(material, "url");
  ASSERT_EQ(url.rfind("/api/uploads/", 0), 0u) << url;

  for (const char* reader : {"teacher", "member", "admin"}) {
    auto file = as(reader).get(url);
    ASSERT_EQ(status_of(file), 200u) << reader;
    EXPECT_EQ(file.body(), kPdf);
    EXPECT_EQ(file[http::Field::content_type], "application/pdf");
    EXPECT_EQ(file["X-Content-Type-Options"], "nosniff");
    // Shown in the browser, under the uploaded name without its folders.
    EXPECT_EQ(std::string(file[http::Field::content_disposition]).rfind("inline; filename=\"zemljevid.pdf\"", 0), 0u)
        << file[http::Field::content_disposition];
  }
  EXPECT_EQ(status_of(as("outsider").get(url)), 403u);
  EXPECT_EQ(status_of(as("other-teacher").get(url)), 403u);
  EXPECT_EQ(status_of(world().anonymous().get(url)), 401u);
  EXPECT_EQ(status_of(as("member").get("/api/uploads/no-such-file")), 404u);
  EXPECT_EQ(status_of(as("member").get("/api/uploads/..%2F..%2Fdata%2Ftavrel.db")), 404u);

  // Stored under a name the server made, inside the upload folder, and nowhere else.
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(world().server().workdir())) {
    if (entry.path().filename() == "zemljevid.pdf") ADD_FAILURE() << entry.path();
    if (entry.path().parent_path() == upload_dir()) ++files;
  }
  EXPECT_GE(files, 1);
}

TEST_F(Uploads, TextIsAlwaysADownloadAndOtherKindsAreRefused) {
  auto res = upload("teacher", "<html><script>alert(1)</script></html>", "page.html", "text");
  ASSERT_EQ(status_of(res), 201u) << res.body();
  auto file = as("member").get(text_of(body_of(res), "url"));
  ASSERT_EQ(status_of(file), 200u);
  EXPECT_EQ(file[http::Field::content_type], "text/plain; charset=utf-8");
  EXPECT_EQ(std::string(file[http::Field::content_disposition]).rfind("attachment;", 0), 0u);

  const auto before = body_of(as("teacher").get("/api/materials?courseId=" + course_id_)).as_array().size();
  struct Case {
    std::string content;
    std::string name;
    unsigned status;
  } cases[] = {
      {std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(64, '\0'), "tool.pdf", 415},
      {std::string("PK\x03\x04", 4) + std::string(32, '\x01'), "notes.txt", 415},
      {"", "empty.pdf", 400},
      {"%PDF-" + std::string(17000, 'x'), "big.pdf", 413},
  };
  for (const auto& c : cases) {
    res = upload("teacher", c.content, c.name);
    EXPECT_EQ(status_of(res), c.status) << c.name << ": " << res.body();
  }
  EXPECT_EQ(body_of(as("teacher").get("/api/materials?courseId=" + course_id_)).as_array().size(), before);
  // Malformed forms are refused, not half-read.
  res = as("teacher").request(http::Verb::post, "/api/materials", "--x\r\nno headers",
                              {{"Content-Type", "multipart/form-data; boundary=x"}});
  EXPECT_EQ(status_of(res), 400u);
  res = post_form(as("teacher"), "/api/materials", {{"title", "Dva"}, {"file", kPdf, "a.pdf"}, {"file", kPdf, "b.pdf"}});
  EXPECT_EQ(status_of(res), 400u);
}

TEST_F(Uploads, AFileGivenToOneStudentIsTheirsAndTheTeachers) {
  auto res = post_form(as("teacher"), "/api/students/" + world().id_of("member") + "/materials",
                       {{"title", "Samo zate"}, {"file", "Preberi do petka.\n", "navodila.txt"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  const std::string url = text_of(body_of(res), "url");
  EXPECT_EQ(status_of(as("member").get(url)), 200u);
  EXPECT_EQ(status_of(as("teacher").get(url)), 200u);
  EXPECT_EQ(status_of(as("outsider").get(url)), 403u);
  // Only the student's own teacher gives them files: a teacher of no relation to them is refused.
  res = post_form(as("other-teacher"), "/api/students/" + world().id_of("member") + "/materials",
                  {{"title", "Tuje"}, {"file", "Ne zate.\n", "tuje.txt"}});
  EXPECT_EQ(status_of(res), 403u) << res.body();
  // The student finds it among their materials.
  bool listed = false;
  const auto mine = body_of(as("member").get("/api/materials"));
  for (const auto& material : mine.as_array())
    listed = listed || (material.at("url").is_string() && material.at("url").as_string() == url);
  EXPECT_TRUE(listed);
}

TEST_F(Uploads, EachUploaderHasAQuota) {
  // 40000 bytes per uploader: a fresh teacher fits two files of 15000 bytes, not a third.
  auto& teacher = world().as("quota-teacher", "TEACHER");
  auto res = teacher.post_json("/api/courses", object{{"title", "Kvota"}});
  const std::string course = text_of(body_of(res), "id");
  const std::string content = "%PDF-" + std::string(15000 - 5, 'q');
  for (int i = 0; i < 2; ++i) {
    res = post_form(teacher, "/api/materials", {{"title", "D"}, {"courseId", course}, {"file", content, "d.pdf"}});
    ASSERT_EQ(status_of(res), 201u) << res.body();
  }
  res = post_form(teacher, "/api/materials", {{"title", "D"}, {"courseId", course}, {"file", content, "d.pdf"}});
  EXPECT_EQ(status_of(res), 413u);
  EXPECT_EQ(error_text(res), "Upload quota exceeded");
  // Another teacher's quota is their own.
  res = post_form(as("other-teacher"), "/api/materials", {{"title", "D"}, {"file", content, "d.pdf"}});
  EXPECT_EQ(status_of(res), 201u) << res.body();
}

TEST_F(Uploads, TitlesAndFileNamesLoseMarksThatDisguiseThem) {
  // U+202E turns the text after it around on screen; NUL ends a name early in some readers.
  const std::string rlo = "\xE2\x80\xAE", isolate = "\xE2\x81\xA6";
  auto res = post_form(as("teacher"), "/api/materials",
                       {{"title", "Na" + rlo + "log" + isolate + "a"},
                        {"courseId", course_id_},
                        {"file", kPdf, "porocilo" + rlo + "fdp.exe"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  EXPECT_EQ(text_of(body_of(res), "title"), "Naloga");
  auto file = as("teacher").get(text_of(body_of(res), "url"));
  EXPECT_NE(std::string(file[http::Field::content_disposition]).find("filename=\"porocilofdp.exe\""), std::string::npos)
      << file[http::Field::content_disposition];

  res = as("teacher").post_json("/api/courses", object{{"title", std::string("Te\0ma", 5) + rlo}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  EXPECT_EQ(text_of(body_of(res), "title"), "Tema");
  // A title of nothing but such marks is no title.
  EXPECT_EQ(status_of(as("teacher").post_json("/api/courses", object{{"title", rlo + isolate}})), 400u);
}

namespace {

// The limits as shipped: bodies up to 1 MiB, uploads up to 20 MiB, 8 uploads at once per address.
class UploadsAsShipped : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = std::make_unique<SeededServer>();
    world_->as("teacher", "TEACHER");
  }
  static void TearDownTestSuite() { world_.reset(); }

  static std::string cookie_header() {
    std::string header;
    for (const auto& [name, value] : world_->as("teacher").cookies()) header += (header.empty() ? "" : "; ") + name + "=" + value;
    return header;
  }

  // The head of an upload to /api/materials, its body left to the caller.
  static std::string upload_head(const std::string& extra_headers, bool signed_in = true) {
    return std::string("POST /api/materials HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
           "Content-Type: multipart/form-data; boundary=" + kBoundary + "\r\n" +
           (signed_in ? "Cookie: " + cookie_header() + "\r\n" : "") + extra_headers + "\r\n";
  }

  static inline std::unique_ptr<SeededServer> world_;
};

unsigned head_status(const std::string& head) {
  return head.size() > 12 ? static_cast<unsigned>(std::stoul(head.substr(9, 3))) : 0;
}

}  // namespace

TEST_F(UploadsAsShipped, AFiveMegabyteFileIsTakenAndServedSandboxed) {
  const std::string content = "%PDF-1.4\n" + std::string(5 * 1000 * 1000, 'p');
  auto res = post_form(world_->as("teacher"), "/api/materials", {{"title", "Velik"}, {"file", content, "velik.pdf"}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  auto file = world_->as("teacher").get(text_of(body_of(res), "url"));
  ASSERT_EQ(status_of(file), 200u);
  EXPECT_EQ(file.body().size(), content.size());
  // Shown inline, but as a sandboxed document only this site's pages may frame.
  EXPECT_EQ(file["Content-Security-Policy"], "sandbox; frame-ancestors 'self'");
  EXPECT_EQ(file["X-Frame-Options"], "SAMEORIGIN");
  EXPECT_EQ(file["X-Content-Type-Options"], "nosniff");

  // Only a route that takes files takes more than the ordinary limit, whatever the body's type.
  const std::string big(2 * 1024 * 1024, 'x');
  EXPECT_EQ(status_of(post_form(world_->as("teacher"), "/api/courses", {{"title", "T"}, {"file", big, "a.pdf"}})), 413u);
  EXPECT_EQ(status_of(world_->as("teacher").request(http::Verb::post, "/api/materials", "{\"title\":\"" + big + "\"}",
                                                    {{"Content-Type", "application/json"}})),
            413u);
}

TEST_F(UploadsAsShipped, AnUploadIsRefusedBeforeItsBodyWhenItCannotBeTaken) {
  struct Case {
    const char* what;
    std::string head;
    unsigned status;
  } cases[] = {
      {"anonymous, chunked", upload_head("Transfer-Encoding: chunked\r\n", false), 401},
      {"anonymous, with a length", upload_head("Content-Length: 20000000\r\n", false), 401},
      {"signed in, over the upload limit", upload_head("Content-Length: 30000000\r\n"), 413},
  };
  for (const auto& c : cases) {
    // Only the head is sent: the answer comes without the body (a server waiting for it would not answer).
    RawConnection connection(world_->server().port());
    ASSERT_TRUE(connection.send(c.head));
    EXPECT_EQ(head_status(connection.read_head()), c.status) << c.what;
  }
}

TEST_F(UploadsAsShipped, EightParallelUploadsOfOneTeacherAllSucceed) {
  const HttpClient teacher = world_->as("teacher");
  std::vector<unsigned> statuses(8, 0);
  std::vector<std::thread> uploads;
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    uploads.emplace_back([&, i] {
      HttpClient client = teacher;
      const std::string content = "%PDF-1.4\n" + std::string(300 * 1000, static_cast<char>('a' + i));
      statuses[i] = status_of(post_form(client, "/api/materials", {{"title", "Vzporedno"}, {"file", content, "v.pdf"}}));
    });
  }
  for (auto& upload : uploads) upload.join();
  for (std::size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(statuses[i], 201u) << i;
}

TEST_F(UploadsAsShipped, OneAddressSendsAFewUploadsAtOnce) {
  // Eight uploads admitted (each told to go on), each holding its slot while its body is awaited.
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 8; ++i) {
    held.push_back(std::make_unique<RawConnection>(world_->server().port()));
    ASSERT_TRUE(held.back()->send(upload_head("Content-Length: 1000000\r\nExpect: 100-continue\r\n")));
    ASSERT_EQ(head_status(held.back()->read_head()), 100u) << i;
  }
  RawConnection ninth(world_->server().port());
  ASSERT_TRUE(ninth.send(upload_head("Content-Length: 1000000\r\nExpect: 100-continue\r\n")));
  const auto head = ninth.read_head();
  EXPECT_EQ(head_status(head), 429u) << head;

  // A body read whole frees its slot at once: the first upload sends its 1000000 bytes, and another fits.
  const std::string base = multipart({{"title", "Slot"}, {"file", kPdf, "slot.pdf"}});
  const std::string form = multipart({{"title", "Slot"}, {"file", kPdf + std::string(1000000 - base.size(), 'x'), "slot.pdf"}});
  ASSERT_EQ(form.size(), 1000000u);
  ASSERT_TRUE(held.front()->send(form));
  EXPECT_EQ(head_status(held.front()->read_head()), 201u);
  RawConnection another(world_->server().port());
  ASSERT_TRUE(another.send(upload_head("Content-Length: 1000000\r\nExpect: 100-continue\r\n")));
  EXPECT_EQ(head_status(another.read_head()), 100u);
}
