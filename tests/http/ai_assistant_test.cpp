// The AI endpoints behind the chat screens, the settings form and the course pages, against the real
// server with the stand-in Ollama server (which also speaks the OpenAI-compatible API) behind it.
#include <chrono>
#include <thread>

#include <boost/asio.hpp>

#include "api_test_helpers.hpp"
#include "model/ai_settings.hpp"
#include "ollama_standin_process.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

constexpr const char* kCloudKey = "sk-cloud-4b3a2f1e-secret";
constexpr const char* kSettingsSecret = "settings-secret-for-tests";

class AiAssistant : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The stand-in's usual models, and one that is nobody's default for a user's own choice.
    standin_ = new OllamaStandIn({"--api-key", kCloudKey, "--drip-seconds", "0.05", "--models",
                                  "llama2,llama2:latest,mistral:7b,nomic-embed-text,gemma:2b"});
    ServerOptions options;
    options.env = {{"OLLAMA_BASE_URL", standin_->base_url()},
                   {"AI_SETTINGS_SECRET", kSettingsSecret},
                   {"AI_ALLOWED_BASE_URLS", cloud_base()},
                   {"AI_TIMEOUT_SECONDS", "30"}};
    world_ = new SeededServer(options);
  }
  static void TearDownTestSuite() {
    delete world_;
    delete standin_;
  }
  static SeededServer& world() { return *world_; }
  static std::string cloud_base() { return standin_->base_url() + "/v1"; }

  static std::vector<value> received(const std::string& path) {
    HttpClient client(standin_->port());
    std::vector<value> out;
    // Kept in a variable so that the parsed document outlives the loop, which refers to the array
    // inside it.
    const auto all = body_of(client.get("/_standin/requests"));
    for (auto& entry : all.as_array()) {
      if (entry.at("path") == path.c_str()) out.push_back(entry.at("body"));
    }
    return out;
  }

  // The id is looked up in the shared world, so this path does not fit a test that starts a server
  // of its own.
  static std::string settings_path(const std::string& name) { return "/api/users/" + world().id_of(name) + "/ai-settings"; }

  // A write as the settings form sends it: JSON with the CSRF header.
  static http::Response send_with_csrf(HttpClient& client, http::Verb verb, const std::string& path, const value& body) {
    return client.request(verb, path, boost::json::serialize(body),
                          {{"Content-Type", "application/json"}, {"x-csrf-token", client.csrf_token()}});
  }

  // One name gives both the session and the path, so this can only write the caller's own
  // settings. Fields left out of the object keep the values they had.
  static http::Response save(const std::string& name, const object& fields) {
    return send_with_csrf(world().as(name), http::Verb::put, settings_path(name), fields);
  }

  static OllamaStandIn* standin_;
  static SeededServer* world_;
};

OllamaStandIn* AiAssistant::standin_ = nullptr;
SeededServer* AiAssistant::world_ = nullptr;

}  // namespace

// The steps build on each other: defaults are read before anything is saved, then a save is
// checked through the API and in the database, and finally a question proves that the stored key
// still works.
TEST_F(AiAssistant, SettingsAnswerEveryFieldOnlyToTheirOwnerAndKeepKeysSecret) {
  auto& ana = world().as("setana");
  auto loaded = body_of(ana.get(settings_path("setana")));
  EXPECT_EQ(loaded.at("provider"), "openai");
  EXPECT_EQ(loaded.at("baseUrl"), "https://api.openai.com/v1");
  EXPECT_EQ(loaded.at("mentorPersona"), "friendly-grandma");
  // The exact count makes the test fail when a field is added to the answer or dropped from it,
  // even one that is not checked by name.
  EXPECT_EQ(loaded.as_object().size(), 17u);

  // The result is not needed; signing in makes sure the second user exists, so that the next line
  // can look up their id.
  world().as("setbor");
  // A signed-in user asking for someone else's settings gets 403, while a caller without a session
  // gets 401.
  EXPECT_EQ(status_of(ana.get(settings_path("setbor"))), 403u);
  EXPECT_EQ(status_of(world().anonymous().get(settings_path("setana"))), 401u);
  // Without the form's CSRF token nothing is written.
  EXPECT_EQ(status_of(ana.post_json(settings_path("setana"), object{{"mentorPersona", "scientist"}}, http::Verb::put)),
            403u);

  auto res = save("setana", object{{"provider", "custom"},
                                   {"baseUrl", cloud_base()},
                                   {"apiKey", kCloudKey},
                                   {"model", "gpt-4"},
                                   {"mentorPersona", "scientist"},
                                   {"enableWebTTS", true}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  loaded = body_of(ana.get(settings_path("setana")));
  // A stored key is shown as a fixed mask and a key that was never set as an empty string, so the
  // form can tell the two apart without seeing the key.
  EXPECT_EQ(loaded.at("apiKey"), "********");
  EXPECT_EQ(loaded.at("searchApiKey"), "");
  EXPECT_EQ(loaded.at("mentorPersona"), "scientist");
  EXPECT_EQ(loaded.at("enableWebTTS"), true);
  EXPECT_EQ(loaded.at("userLanguage"), "sl") << "fields not sent keep their values";
  // The row is read past the API, because the API masks the key and could not show how it is
  // stored.
  auto row = model::Repository<model::UserAISettings>(world().store().database())
                 .find_by(&model::UserAISettings::userId, world().id_of("setana"));
  ASSERT_TRUE(row);
  // The key must be unreadable in its own column and must not have slipped into the general
  // settings text either.
  EXPECT_EQ(row->apiKeySealed.find(kCloudKey), std::string::npos);
  EXPECT_EQ(row->settings.find(kCloudKey), std::string::npos);

  // Saving the form back as loaded (placeholder key) keeps the stored key: the reply still reaches
  // the user's own service with it, in the persona they chose.
  ASSERT_EQ(status_of(save("setana", loaded.as_object())), 200u);
  // post_json sends no CSRF token, which is why the PUT through it was refused above; asking a
  // question works without one.
  res = ana.post_json("/api/ai/query", object{{"query", "Kaj je atom?"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("response"), "Reply from gpt-4 to 2 messages: Kaj je atom?");
  // The answer is given under two names, and both have to hold the same text.
  EXPECT_EQ(body_of(res).at("result"), body_of(res).at("response"));
  auto sent = received("/v1/chat/completions").back();
  EXPECT_EQ(sent.at("messages").at(0).at("role"), "system");
  EXPECT_NE(std::string(sent.at("messages").at(0).at("content").as_string()).find("scientist"), std::string::npos);
  EXPECT_EQ(world().server().read_log("logs/combined.log").find(kCloudKey), std::string::npos);
}

TEST_F(AiAssistant, SettingsSavesAreCheckedField_by_field) {
  world().as("setcheck");
  struct Case {
    object fields;
    const char* why;
  } refused[] = {
      {{{"provider", "skynet"}}, "unknown provider"},
      {{{"enableWebTTS", "yes"}}, "flag of the wrong type"},
      {{{"model", 5}}, "model of the wrong type"},
      {{{"baseUrl", "ftp://example.com/v1"}}, "not http(s)"},
      {{{"baseUrl", "http://localhost:8080/v1"}}, "this machine by name"},
      {{{"baseUrl", "http://127.0.0.1:9/v1"}}, "loopback"},
      {{{"baseUrl", "http://10.1.2.3/v1"}}, "private network"},
      {{{"baseUrl", "http://169.254.169.254/latest"}}, "link-local metadata address"},
      {{{"baseUrl", "http://[::ffff:192.168.1.1]/v1"}}, "mapped private address"},
      {{{"baseUrl", "https://user:pw@example.com/v1"}}, "credentials in the address"},
  };
  for (auto& c : refused) {
    auto res = save("setcheck", c.fields);
    EXPECT_EQ(status_of(res), 400u) << c.why;
    // The refusal also has to carry some message, though its wording is left open here.
    EXPECT_FALSE(error_text(res).empty()) << c.why;
  }
  // The provider is still the default after the refused saves, so the unknown one was not stored
  // before it was turned down.
  EXPECT_EQ(body_of(world().as("setcheck").get(settings_path("setcheck"))).at("provider"), "openai");
  // One public address is given by name and one as a number, so numeric hosts are not refused as
  // such, only those in reserved ranges.
  for (auto* allowed : {"https://api.example.com/v1", "http://93.184.216.34/v1"}) {
    EXPECT_EQ(status_of(save("setcheck", object{{"baseUrl", allowed}})), 200u) << allowed;
  }
  // This address has no /v1, so it is not the entry in the allowed list; it matches the
  // OLLAMA_BASE_URL the server was started with.
  EXPECT_EQ(status_of(save("setcheck", object{{"provider", "ollama"}, {"baseUrl", standin_->base_url()}})), 200u)
      << "the server's own Ollama address is allowed";
}

TEST_F(AiAssistant, KeysCannotBeSavedWithoutTheSealingSetting) {
  ServerOptions options;
  // The shared server was started with the sealing secret in its environment, so this test needs a
  // second server whose environment lacks it.
  options.env = {{"OLLAMA_BASE_URL", standin_->base_url()}};
  SeededServer bare(options);
  auto& ana = bare.as("nokey");
  // Built by hand because the id has to come from this server and not from the shared one.
  const auto path = "/api/users/" + bare.id_of("nokey") + "/ai-settings";
  auto res = send_with_csrf(ana, http::Verb::put, path, object{{"apiKey", "sk-x"}});
  EXPECT_EQ(status_of(res), 400u);
  // The message names the missing setting, which tells whoever runs the server what to set.
  EXPECT_NE(error_text(res).find("AI_SETTINGS_SECRET"), std::string::npos);
  // Only the key needs sealing, so a save without one goes through on the same server.
  EXPECT_EQ(status_of(send_with_csrf(ana, http::Verb::put, path, object{{"mentorPersona", "scientist"}})), 200u);
}

// A student's questions go to the AI of their own settings or the server's, never to a service their
// teacher chose: not even a teacher an administrator assigned, let alone one who merely enrolled them.
TEST_F(AiAssistant, StudentsNeverLearnWithAnotherPersonsAI) {
  world().as("aiteacher", "TEACHER");
  auto& student = world().as("aipupil");
  // The teacher picks a model other than the default llama2, so its name in a reply would give
  // away that the teacher's settings were used.
  ASSERT_EQ(status_of(save("aiteacher", object{{"provider", "ollama"}, {"model", "mistral:7b"}})), 200u);
  // The teacher link is written straight to the store before the question is asked; without it the
  // check below would pass without trying the case.
  auto pupil = world().store().user().find(world().id_of("aipupil"));
  pupil->teacherId = world().id_of("aiteacher");
  world().store().user().update(*pupil);
  auto res = student.post_json("/api/ai/query", object{{"query", "Pozdravljen"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(std::string(body_of(res).at("response").as_string()).find("mistral:7b"), std::string::npos);
  // The student's own choice is what counts.
  ASSERT_EQ(status_of(save("aipupil", object{{"provider", "ollama"}, {"model", "gemma:2b"}})), 200u);
  res = student.post_json("/api/ai/query", object{{"query", "Pozdravljen"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // Their own settings bring their mentor's persona as the system line before the question.
  EXPECT_EQ(body_of(res).at("response"), "Reply from gemma:2b to 2 messages: Pozdravljen");
  // Besides the reply, the request itself is checked: the pupil's model was sent, with the system
  // line first and the question second.
  const auto sent = received("/api/chat").back();
  EXPECT_EQ(sent.at("model"), "gemma:2b");
  EXPECT_EQ(sent.at("messages").at(0).at("role"), "system");
  EXPECT_EQ(sent.at("messages").at(1).at("content"), "Pozdravljen");
}

// The user starts without saved settings, so the early requests use the server's defaults and
// carry no persona line. The failing model is saved at the very end, because it changes the AI for
// this user's later questions.
TEST_F(AiAssistant, QueriesAndGenerationAnswerBothShapesAndSayWhenNoAIIsReachable) {
  auto& ana = world().as("queryana");
  EXPECT_EQ(status_of(world().anonymous().post_json("/api/ai/query", object{{"query", "x"}})), 401u);
  EXPECT_EQ(status_of(ana.post_json("/api/ai/query", object{{"query", ""}})), 400u);

  // A question asked about a material carries the material as context.
  auto res = ana.post_json("/api/ai/query", object{{"query", "Razloži"}, {"context", "Celica je osnovna enota."}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // The material travels in the system message at index 0, and the question follows at index 1
  // exactly as it was typed.
  auto sent = received("/api/chat").back();
  EXPECT_NE(std::string(sent.at("messages").at(0).at("content").as_string()).find("Celica je osnovna enota."),
            std::string::npos);
  EXPECT_EQ(sent.at("messages").at(1).at("content"), "Razloži");

  res = ana.post_json("/api/ai/generate", object{{"prompt", "Napiši haiku"}, {"model", "mistral:7b"}});
  // The count is 1 because a free prompt is sent alone, and the model named in the request is used
  // instead of the default.
  EXPECT_EQ(body_of(res).at("response"), "Reply from mistral:7b to 1 messages: Napiši haiku");

  res = ana.post_json("/api/ai/generate",
                      object{{"type", "quiz"}, {"topic", "Fotosinteza"}, {"difficulty", "easy"}, {"model", "standin-quiz"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // The quiz arrives as JSON text inside a JSON string, so it has to be parsed a second time.
  auto quiz = boost::json::parse(body_of(res).at("content").as_string());
  EXPECT_EQ(quiz.at("title"), "Fotosinteza");
  // Indexes start at 0, so this is the second question, and its correct answer has to be a number,
  // not text.
  EXPECT_EQ(quiz.at("questions").at(1).at("correctAnswer"), 1);
  // A model that does not answer with a quiz is not passed off as one.
  res = ana.post_json("/api/ai/generate", object{{"type", "quiz"}, {"topic", "Fotosinteza"}, {"model", "llama2"}});
  // A reply that is no quiz is reported as 502, a fault of the service behind, whereas the unknown
  // difficulty below is the caller's mistake and gets 400.
  EXPECT_EQ(status_of(res), 502u);
  EXPECT_EQ(status_of(ana.post_json("/api/ai/generate", object{{"type", "quiz"}, {"topic", "x"}, {"difficulty", "brutal"}})),
            400u);

  ASSERT_EQ(status_of(save("queryana", object{{"provider", "ollama"}, {"model", "standin-error"}})), 200u);
  res = ana.post_json("/api/ai/query", object{{"query", "x"}});
  // No base URL of the user's own was saved, so the failing service is the server's Ollama: that
  // gives 503 and names OLLAMA_BASE_URL, unlike the 502 for a service the user brought along.
  EXPECT_EQ(status_of(res), 503u);
  EXPECT_NE(error_text(res).find("OLLAMA_BASE_URL"), std::string::npos);
}

// A service the user chose in their own settings that fails (a wrong key here) is theirs to mend: the
// answer says so with the reason, as a bad gateway rather than a fault of this server, and nothing is
// recorded as one.
TEST_F(AiAssistant, FailuresOfTheUsersOwnServiceAnswer502WithTheReasonAndAreNoServerFault) {
  auto& ana = world().as("ownkeyana");
  ASSERT_EQ(status_of(save("ownkeyana", object{{"provider", "custom"},
                                               {"baseUrl", cloud_base()},
                                               {"apiKey", "sk-not-the-right-key"},
                                               {"model", "gpt-4"}})),
            200u);
  // Earlier tests may already have left records in this file, so its text is kept for comparison
  // instead of being expected empty.
  const std::string errors_before = world().server().read_log(".workflow/memory/local_errors.json");
  // The same failure is tried through the single question and through the chat, since both have to
  // answer it in the same way.
  struct Case {
    const char* path;
    object body;
  } cases[] = {{"/api/ai/query", object{{"query", "Kaj je atom?"}}},
               {"/api/ai/chat", object{{"messages", array{object{{"role", "user"}, {"content", "Živjo"}}}}}}};
  for (const auto& c : cases) {
    auto res = ana.post_json(c.path, c.body);
    EXPECT_EQ(status_of(res), 502u) << c.path << " " << res.body();
    EXPECT_NE(error_text(res).find("your AI settings"), std::string::npos) << res.body();
    // The reason given to the user must not repeat the key they had entered.
    EXPECT_EQ(res.body().find("sk-not-the-right-key"), std::string::npos);
  }
  // Comparing the whole text means that any record added by either request fails the test.
  EXPECT_EQ(world().server().read_log(".workflow/memory/local_errors.json"), errors_before);
}

// Questions are answered from the learner's own materials: the best passages of the materials they
// may read reach the model, and the answer ends with those materials' titles and pages. Another
// user's material never reaches the model, however well it matches.
TEST_F(AiAssistant, AnswersDrawOnTheMaterialsTheLearnerMayReadAndNameThem) {
  world().as("groundteacher", "TEACHER");
  auto& pupil = world().as("groundpupil");
  world().as("groundstranger");
  auto& store = world().store();
  model::Course course;
  course.title = "Biologija";
  course.teacherId = world().id_of("groundteacher");
  // The stored record replaces the local one because the enrollment, the material and the expected
  // link need its id.
  course = store.course().create(course);
  model::CourseEnrollment enrollment;
  enrollment.courseId = course.id;
  enrollment.studentId = world().id_of("groundpupil");
  // The enrollment is what lets the pupil read the course's material; the pupil does not own it.
  store.courseEnrollment().create(enrollment);
  std::string filler;  // a long material, of which only the passage that answers goes to the model
  // One sentence is 25 bytes, so 60 of them make 1500 bytes, which is the bound the context is
  // held against further down.
  for (int i = 0; i < 60; ++i) filler += "Celica je osnovna enota. ";
  // Stores a material with its owner as both teacher and student. Without a course id it belongs
  // to no course, so no enrollment opens it to the pupil.
  auto material = [&](const std::string& owner, std::optional<std::string> course_id, const std::string& title,
                      const std::string& content) {
    model::Material m;
    m.title = title;
    m.content = content;
    m.teacherId = world().id_of(owner);
    m.studentId = world().id_of(owner);
    m.courseId = std::move(course_id);
    return store.material().create(m);
  };
  // The sentence that answers comes after the filler, so sending just the start of the material
  // would miss it.
  const auto lesson = material("groundteacher", course.id, "Fotosinteza",
                               filler + "\nRastline v kloroplastih iz svetlobe naredijo sladkor.");
  // This text contains the very word the question uses, so leaving it out must come from the
  // access rule and not from a poor match.
  material("groundstranger", std::nullopt, "Tuji zapiski o fotosintezi", "Skrivnost: fotosinteza v kloroplastih.");
  // The ending expected after an answer: a heading, then one line with the material's title and
  // the path to its page, built from the ids the store gave out.
  const std::string sources = "\n\nViri:\n- Fotosinteza (/dashboard/student/courses/" + course.id + "/materials/" +
                              lesson.id + ")";

  auto res = pupil.post_json("/api/ai/query", object{{"query", "Kaj se dogaja v kloroplastih?"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // The 2 messages are the passages as a system message and the question; the list of sources is
  // added after the model's own text.
  EXPECT_EQ(text_of(body_of(res), "response"), "Reply from llama2 to 2 messages: Kaj se dogaja v kloroplastih?" + sources);
  // auto makes a copy here, so the messages stay valid after the temporary list they came from is
  // gone.
  auto sent = received("/api/chat").back().at("messages");
  const std::string context(sent.at(0).at("content").as_string());
  EXPECT_NE(context.find("[Fotosinteza]\n"), std::string::npos) << context;
  EXPECT_NE(context.find("Rastline v kloroplastih iz svetlobe"), std::string::npos) << context;
  EXPECT_EQ(context.find("Skrivnost"), std::string::npos) << "another user's material reached the model";
  // The filler alone is 1500 bytes and the material is longer still, so a context below that size
  // cannot hold all of it.
  EXPECT_LT(context.size(), filler.size()) << "the passage, not the whole material";

  // Streamed answers end the same way.
  res = pupil.post_json("/api/ai/query-stream", object{{"query", "kloroplasti"}});
  // The question says kloroplasti while the material says kloroplastih, so a word is found even
  // when its ending differs.
  EXPECT_EQ(res.body(), "Reply from llama2 to 2 messages: kloroplasti" + sources);

  // A question nothing matches is answered as it is.
  res = pupil.post_json("/api/ai/query", object{{"query", "Koliko je ura?"}});
  // With no match there is neither a system message, hence the count of 1, nor a list of sources.
  EXPECT_EQ(body_of(res).at("response"), "Reply from llama2 to 1 messages: Koliko je ura?");

  // A question about one material: that material, if the caller may read it.
  res = pupil.post_json("/api/ai/query", object{{"query", "Naredi povzetek"}, {"materialId", lesson.id}});
  EXPECT_EQ(text_of(body_of(res), "result"), "Reply from llama2 to 2 messages: Naredi povzetek" + sources);
  auto foreign = material("groundstranger", std::nullopt, "Zasebno", "Zasebna vsebina");
  res = pupil.post_json("/api/ai/query", object{{"query", "Naredi povzetek"}, {"materialId", foreign.id}});
  // The answer is 404 and not 403, so it does not confirm that a material with this id exists.
  EXPECT_EQ(status_of(res), 404u);
  res = pupil.post_json("/api/ai/query-stream", object{{"query", "Naredi povzetek"}, {"materialId", foreign.id}});
  EXPECT_EQ(status_of(res), 404u);
  // The streaming endpoint reports errors as plain text, so the body is compared directly and not
  // parsed as JSON.
  EXPECT_EQ(res.body(), "Material not found");
  // Had one of the two refused questions gone on to the model, it would be the newest entry in the
  // log.
  EXPECT_EQ(received("/api/chat").back().at("messages").at(0).at("content").as_string().find("Zasebna"),
            std::string::npos);
}

TEST_F(AiAssistant, StreamedAnswersArriveAsPlainTextAndFailuresBeforeTheFirstByteAreShort) {
  auto& ana = world().as("streamana");
  auto res = ana.post_json("/api/ai/query-stream", object{{"query", "Živjo"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(res[http::Field::content_type], "text/plain; charset=utf-8");
  // The length of a streamed answer is not known when its headers go out, so it is sent in chunks.
  EXPECT_TRUE(res.chunked());
  EXPECT_EQ(res.body(), "Reply from llama2 to 1 messages: Živjo");

  // Awkwardly cut lines and characters, and a server that holds the stream open after its last line.
  ASSERT_EQ(status_of(save("streamana", object{{"provider", "ollama"}, {"model", "standin-split"}})), 200u);
  res = ana.post_json("/api/ai/query-stream", object{{"query", "x"}});
  // Č, š and č take two bytes each in UTF-8, so a cut can fall inside a character; the halves have
  // to be joined again without loss.
  EXPECT_EQ(res.body(), "Čaša čaja");

  // Only the model is sent, so the provider stays the one saved a few lines above.
  ASSERT_EQ(status_of(save("streamana", object{{"model", "standin-error"}})), 200u);
  res = ana.post_json("/api/ai/query-stream", object{{"query", "x"}});
  // Nothing has been sent to the client yet at this point, so the failure can still be given as a
  // status code.
  EXPECT_EQ(status_of(res), 503u);
  EXPECT_EQ(res[http::Field::content_type], "text/plain; charset=utf-8");
  EXPECT_NE(res.body().find("OLLAMA_BASE_URL"), std::string::npos);

  res = world().anonymous().post_json("/api/ai/query-stream", object{{"query", "x"}});
  EXPECT_EQ(status_of(res), 401u);
  EXPECT_EQ(res.body(), "Unauthorized");
}

TEST_F(AiAssistant, AFailureMidStreamBreaksTheAnswerOffUnfinished) {
  auto& ana = world().as("midfail");
  ASSERT_EQ(status_of(save("midfail", object{{"provider", "ollama"}, {"model", "standin-midfail"}})), 200u);
  // By the time the model fails, the 200 and the first text are already out, so the status can no
  // longer change. Leaving the chunked body without its end makes the client throw; a proper end
  // would pass off half an answer as a whole one.
  EXPECT_THROW(ana.post_json("/api/ai/query-stream", object{{"query", "x"}}), std::exception);
}

TEST_F(AiAssistant, AClientThatLeavesCancelsTheUpstreamCall) {
  auto& ana = world().as("leaver");
  ASSERT_EQ(status_of(save("leaver", object{{"provider", "ollama"}, {"model", "standin-drip"}})), 200u);
  namespace asio = boost::asio;
  // A plain socket is used because the test has to hang up in the middle of an answer, and the
  // other tests' client calls return a finished response.
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), world().server().port()});
  std::string cookies;
  // The raw request has to carry the session cookies itself, or it would be turned away as not
  // signed in.
  for (auto& [name, val] : ana.cookies()) cookies += name + "=" + val + "; ";
  const std::string body = R"({"query":"x"})";
  // Content-Length has to match the body exactly, 13 bytes for this one, or the server would wait
  // for more or cut it short.
  const std::string request = "POST /api/ai/query-stream HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                              "Cookie: " + cookies + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  asio::write(socket, asio::buffer(request));
  std::string seen;
  char buffer[512];
  // Waiting for the first piece proves that the upstream call is running before the client leaves.
  // The search covers everything read so far, because the word may be split over two reads, and
  // read_some throws if the server closes early, so the loop cannot hang on a closed connection.
  while (seen.find("kos0") == std::string::npos) {
    seen.append(buffer, socket.read_some(asio::buffer(buffer)));
  }
  socket.close();
  // The stand-in notes the broken connection when the server stops reading the answer; a busy
  // machine may take a while, so the limit is generous.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;) {
    auto bodies = received("/api/chat");
    // The emptiness check comes first because back() needs an element.
    if (!bodies.empty() && bodies.back() == "aborted") break;
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the upstream call was never cancelled";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(AiAssistant, ModelListsForTheFormAndTheBrowser) {
  auto& ana = world().as("models");
  // The key and address come in the request itself, so a list can be fetched before any settings
  // are saved.
  auto res = send_with_csrf(ana, http::Verb::post, "/api/ai/models",
                            object{{"provider", "openai"}, {"apiKey", kCloudKey}, {"baseUrl", cloud_base()}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("models").at(0).at("provider"), "openai");
  res = send_with_csrf(ana, http::Verb::post, "/api/ai/models",
                       object{{"provider", "openai"}, {"apiKey", "wrong"}, {"baseUrl", cloud_base()}});
  EXPECT_EQ(status_of(res), 502u);
  // The key sent was this very word, so the check also fails if the message uses it in any other
  // sense.
  EXPECT_EQ(error_text(res).find("wrong"), std::string::npos);
  res = send_with_csrf(ana, http::Verb::post, "/api/ai/models",
                       object{{"provider", "custom"}, {"apiKey", "k"}, {"baseUrl", "http://192.168.0.10/v1"}});
  // The private address is refused with 400 as bad input, in contrast to the 502 for a service
  // that was asked and said no.
  EXPECT_EQ(status_of(res), 400u);
  res = send_with_csrf(ana, http::Verb::post, "/api/ai/models", object{{"provider", "ollama"}});
  EXPECT_EQ(body_of(res).at("models").at(0).at("name"), "llama2");

  // The same-origin model list, and pulls for administrators only.
  EXPECT_EQ(status_of(world().anonymous().get("/api/ai/ollama/api/tags")), 401u);
  EXPECT_EQ(body_of(ana.get("/api/ai/ollama/api/tags")).at("models").at(0).at("name"), "llama2");
  EXPECT_EQ(status_of(ana.post_json("/api/ai/ollama/api/pull", object{{"name", "phi"}})), 403u);
  auto& admin = world().as("pulladmin", "ADMIN");
  res = admin.post_json("/api/ai/ollama/api/pull", object{{"name", "phi"}});
  ASSERT_EQ(status_of(res), 200u);
  // The progress is searched as raw text, so the space after the colon matters.
  EXPECT_NE(res.body().find(R"("status": "success")"), std::string::npos);
}
