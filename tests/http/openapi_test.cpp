// The API description served at /api/openapi.json against the router itself: a route missing from the
// description, or a described route the router does not have, fails here.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "support/http_client.hpp"
#include "support/server_process.hpp"

using namespace tavrel;
using tavrel::testing::HttpClient;
using tavrel::testing::ServerProcess;

namespace {

using Operation = std::pair<std::string, std::string>;  // lower-case method, path pattern

// Runs the server's "routes" command and reads its output as pairs of words, method then path, so
// the output must hold nothing else.
std::set<Operation> routed_operations(const ServerProcess& server) {
  std::string out;
  EXPECT_EQ(server.run_command("routes", "", &out), 0) << out;
  std::set<Operation> ops;
  std::istringstream lines(out);
  std::string method, path;
  while (lines >> method >> path) {
    if (!path.starts_with("/api/")) continue;  // the description covers the JSON API
    // The description keys its operations by lower-case method, so GET has to become get before
    // the two sets can be compared. The cast to unsigned char keeps std::tolower defined for
    // negative char values.
    for (auto& c : method) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ops.emplace(method, path);
  }
  return ops;
}

std::string listed(const std::set<Operation>& ops) {
  std::string text;
  for (auto& [method, path] : ops) text += "  " + method + " " + path + "\n";
  return text;
}

}  // namespace

TEST(OpenApi, DescribesExactlyTheRoutesTheRouterAnswers) {
  ServerProcess server;
  const auto routed = routed_operations(server);
  // Guards the comparison below: a command that printed little or nothing would otherwise leave
  // few routes to check.
  ASSERT_GT(routed.size(), 50u);

  HttpClient client(server.port());
  const auto res = client.get("/api/openapi.json");
  ASSERT_EQ(res.result_int(), 200);
  EXPECT_TRUE(res[http::Field::content_type].starts_with("application/json"));
  const auto doc = HttpClient::json(res).as_object();
  EXPECT_EQ(doc.at("openapi").as_string(), "3.1.0");

  std::set<Operation> described;
  for (const auto& [path, item] : doc.at("paths").as_object()) {
    const std::string pattern(path);
    // Every {param} of the path is declared as a path parameter.
    std::set<std::string> declared;
    if (const auto* params = item.as_object().if_contains("parameters")) {
      for (const auto& p : params->as_array()) {
        if (p.at("in") == "path") declared.insert(std::string(p.at("name").as_string()));
      }
    }
    // For "/api/a/{id}" the brace opens at 7 and closes at 10, so substr(8, 2) yields "id"; the
    // search then goes on behind that brace.
    for (std::size_t open = pattern.find('{'); open != std::string::npos; open = pattern.find('{', open + 1)) {
      const std::string name = pattern.substr(open + 1, pattern.find('}', open) - open - 1);
      EXPECT_TRUE(declared.count(name)) << pattern << " does not declare " << name;
    }
    for (const auto& [method, operation] : item.as_object()) {
      // "parameters" sits beside the methods in a path item but is no operation, so it must not
      // enter the set.
      if (method == "parameters") continue;
      described.emplace(std::string(method), pattern);
      EXPECT_TRUE(operation.as_object().contains("responses")) << method << " " << pattern;
    }
  }

  // The difference is taken in both directions, so that a failure tells which side lacks the
  // operation and lists all of them at once.
  std::set<Operation> undescribed, unrouted;
  for (auto& op : routed) if (!described.count(op)) undescribed.insert(op);
  for (auto& op : described) if (!routed.count(op)) unrouted.insert(op);
  EXPECT_TRUE(undescribed.empty()) << "routes missing from server/api/openapi/operations.txt:\n" << listed(undescribed);
  EXPECT_TRUE(unrouted.empty()) << "described routes the router does not have:\n" << listed(unrouted);
}
