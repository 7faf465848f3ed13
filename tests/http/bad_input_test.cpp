// Malformed, oversized and hostile requests get a clear 4xx and leave the server serving.
#include <gtest/gtest.h>
#include <signal.h>

#include <boost/asio.hpp>
#include <memory>
#include <thread>
#include <vector>

#include "support/http_client.hpp"
#include "support/server_process.hpp"

using namespace tavrel;
using tavrel::testing::HttpClient;
using tavrel::testing::ServerProcess;
using tcp = boost::asio::ip::tcp;

namespace {

// Sends raw bytes and returns whatever the server answers before closing (or a time-out).
std::string raw_exchange(std::uint16_t port, const std::string& bytes) {
  boost::asio::io_context io;
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  boost::system::error_code ec;
  boost::asio::write(socket, boost::asio::buffer(bytes), ec);
  socket.shutdown(tcp::socket::shutdown_send, ec);
  std::string answer;
  char buf[4096];
  for (;;) {
    std::size_t n = socket.read_some(boost::asio::buffer(buf), ec);
    if (ec) break;
    answer.append(buf, n);
  }
  return answer;
}

std::string status_line(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

}  // namespace

TEST(BadInput, OversizedBodiesHeadersAndGarbage) {
  ServerProcess server;
  HttpClient client(server.port());

  auto big =
      client.request(http::Verb::post, "/api/auth/callback/credentials", std::string(2 * 1024 * 1024, 'a'),
                     {{"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_EQ(big.result_int(), 413u);
  EXPECT_EQ(HttpClient::json(big).at("error"), "Payload too large");

  std::string flood = "GET /api/health HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 2000; ++i) flood += "X-Filler-" + std::to_string(i) + ": aaaaaaaaaaaaaaaa\r\n";
  flood += "\r\n";
  EXPECT_EQ(status_line(raw_exchange(server.port(), flood)), "HTTP/1.1 431 Request Header Fields Too Large");

  for (std::string garbage : {std::string("\x16\x03\x01\x02\x00garbage\r\n\r\n"), std::string("GET\r\n\r\n"),
                              std::string("GET / HTTP/9.9\r\n\r\n"), std::string(100, '\0')}) {
    std::string answer = raw_exchange(server.port(), garbage);
    EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 4", 0) == 0) << status_line(answer);
  }

  // Invalid UTF-8 and junk in a sign-in form: the usual refusal, no crash.
  auto token = client.csrf_token();
  auto res = client.post_form(
      "/api/auth/callback/credentials",
      {{"email", "\xff\xfe\xc3"}, {"password", "\xc0\x80"}, {"csrfToken", token}, {"json", "true"}});
  EXPECT_EQ(res.result_int(), 200u);
  EXPECT_NE(res.body().find("CredentialsSignin"), std::string::npos);

  // Still serving.
  EXPECT_EQ(client.get("/api/health").result_int(), 200u);
  EXPECT_EQ(client.get("/api/does-not-exist").result_int(), 404u);
  EXPECT_EQ(client.request(http::Verb::delete_, "/api/health").result_int(), 405u);
  EXPECT_TRUE(client.request(http::Verb::delete_, "/api/health").body().empty());
}

TEST(BadInput, OutOfFileDescriptorsIdleConnectionsMakeRoomForNewOnes) {
  // Far fewer descriptors than the keep-alive connections below would need.
  ServerProcess server(tavrel::testing::ServerOptions{.max_open_files = 96});
  std::vector<std::unique_ptr<tavrel::testing::RawConnection>> idle;
  for (int i = 0; i < 150; ++i) {
    // Each connection gets its answer, then stays open between requests: the server, out of
    // descriptors, closes such idle ones rather than leave the newcomer waiting.
    idle.push_back(std::make_unique<tavrel::testing::RawConnection>(server.port()));
    ASSERT_TRUE(idle.back()->send("GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n")) << i;
    ASSERT_EQ(status_line(idle.back()->read_head()), "HTTP/1.1 200 OK") << i;
  }
  EXPECT_TRUE(idle.front()->closed_by_server());
  HttpClient client(server.port());
  EXPECT_EQ(client.get("/api/health").result_int(), 200u);
}

TEST(GracefulStop, InFlightRequestIsAnsweredBeforeTheServerExits) {
  ServerProcess server;
  server.create_user("slow@example.com", "secret-pass", "STUDENT", "Slow");
  HttpClient client(server.port());
  auto token = client.csrf_token();
  std::string cookies;
  for (auto& [k, v] : client.cookies()) cookies += k + "=" + v + "; ";
  std::string body = "email=slow%40example.com&password=secret-pass&json=true&csrfToken=" + token;
  // A sign-in spends a quarter of a second in bcrypt; the stop arrives while it runs.
  std::string request =
      "POST /api/auth/callback/credentials HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookies +
      "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  std::string answer;
  std::thread sender([&] { answer = raw_exchange(server.port(), request); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server.stop(), 0);
  sender.join();
  EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
  EXPECT_NE(answer.find("session-token"), std::string::npos);
}

TEST(BadInput, ClientMistakesAreAnsweredButNeverRecordedAsServerFaults) {
  ServerProcess server;
  server.create_user("careless@example.com", "secret-pass", "STUDENT", "Careless");
  HttpClient client(server.port());
  ASSERT_TRUE(client.sign_in("careless@example.com", "secret-pass"));

  // Malformed escapes anywhere in the address: 400, whatever the endpoint.
  for (const char* target : {"/api/health?x=%zz", "/api/ai/chat?q=%", "/api/students/analytics?period=%4",
                             "/api/users/%zz", "/dashboard/student?%G1=1"}) {
    auto res = client.get(target);
    EXPECT_EQ(res.result_int(), 400u) << target << " " << res.body();
  }
  // A body that is not JSON keeps the endpoint's 500 answer.
  auto res = client.request(http::Verb::post, "/api/ai/chat", "{not json", {{"Content-Type", "application/json"}});
  EXPECT_EQ(res.result_int(), 500u);

  // None of it reached the error recorder's file.
  EXPECT_EQ(server.read_log(".workflow/memory/local_errors.json"), "");
  EXPECT_EQ(client.get("/api/health?x=%41").result_int(), 200u);
}
