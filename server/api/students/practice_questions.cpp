/*
 * Turns a request for a test into a list of questions ready to be stored. The prompt asks a model
 * for a JSON list, the reply is searched for one, and each item is rebuilt from checked fields, so
 * nothing else from the reply is kept. A list is taken whole or not at all. When the provider
 * fails or no list passes, the fixed sample question is returned, but a cancelled call is passed
 * on to the caller as an exception.
 */
#include "api/students/practice_questions.hpp"

#include "ai/cancellation.hpp"
#include "api/common/json_body.hpp"
#include "api/common/text_checks.hpp"
#include "logging/logger.hpp"

namespace tavrel::api {

namespace {

// Applies to each text that item_text reads and to each option, not just to the question.
constexpr std::size_t kMaxQuestionLength = 2000;
constexpr std::size_t kMaxOptions = 8;
constexpr const char* kModel = "llama2";

// A text field of the item, trimmed; nullopt when absent, not text, empty or too long.
std::optional<std::string> item_text(const boost::json::object& item, std::string_view name) {
  const auto* value = item.if_contains(name);
  if (!value || !value->is_string()) return std::nullopt;
  auto text = trim(value->get_string());
  if (text.empty() || utf8_length(text) > kMaxQuestionLength) return std::nullopt;
  return text;
}

// The question in its stored form, or nullopt when the item is not a usable question.
std::optional<boost::json::object> checked_question(const boost::json::value& value, std::size_t index) {
  if (!value.is_object()) return std::nullopt;
  const auto& item = value.as_object();
  auto type = item_text(item, "type");
  auto question = item_text(item, "question");
  if (!type || !question) return std::nullopt;
  if (*type != "multiple-choice" && *type != "short-answer" && *type != "essay") return std::nullopt;
  // The id comes from the position, so an id sent by the model is ignored and two questions of a
  // list cannot share one.
  boost::json::object out{{"id", question_id(index)}, {"type", *type}, {"question", *question}};
  // A missing or overlong answer rules out a multiple-choice item, but an item of the other types
  // is kept without a key.
  auto answer = item_text(item, "correctAnswer");
  if (*type == "multiple-choice") {
    const auto* options = item.if_contains("options");
    if (!options || !options->is_array() || options->as_array().size() < 2 ||
        options->as_array().size() > kMaxOptions || !answer) {
      return std::nullopt;
    }
    boost::json::array checked;
    bool answer_listed = false;
    for (const auto& option : options->as_array()) {
      if (!option.is_string()) return std::nullopt;
      auto text = trim(option.get_string());
      if (text.empty() || utf8_length(text) > kMaxQuestionLength) return std::nullopt;
      // Both sides are trimmed, but the comparison is otherwise exact: the answer "Pet" does not
      // match the option "pet", and the item is then rejected because no option would be the right
      // one.
      answer_listed = answer_listed || text == *answer;
      checked.push_back(boost::json::string(text));
    }
    if (!answer_listed) return std::nullopt;
    out["options"] = std::move(checked);
  }
  if (answer) out["correctAnswer"] = *answer;
  if (auto explanation = item_text(item, "explanation")) out["explanation"] = *explanation;
  return out;
}

std::optional<boost::json::array> checked_list(const boost::json::value& value) {
  if (!value.is_array() || value.as_array().empty() || value.as_array().size() > kMaxQuestions) return std::nullopt;
  boost::json::array out;
  for (std::size_t i = 0; i < value.as_array().size(); ++i) {
    auto question = checked_question(value.as_array()[i], i);
    // One bad item rejects the list. Skipping it instead would store a shorter test without anyone
    // being told.
    if (!question) return std::nullopt;
    out.push_back(std::move(*question));
  }
  return out;
}

// The field names and the three type words in this prompt are the ones checked_question looks for,
// so they must change together. The prompt asks for five questions, but checked_list accepts from
// 1 to kMaxQuestions.
std::string prompt_for(const TestRequest& r) {
  return "Sestavi preizkus znanja za " + std::to_string(r.grade) + ". razred. Predmet: " + r.subject +
         ". Tema: " + r.topic + ". Težavnost: " + r.difficulty +
         ". Vrni samo seznam JSON s petimi vprašanji. Vsako vprašanje je objekt s polji type "
         "(multiple-choice, short-answer ali essay), question, options (le pri multiple-choice, "
         "seznam besedil), correctAnswer (pri multiple-choice eno od besedil v options) in explanation.";
}

}  // namespace

std::string question_id(std::size_t index) {
  // Appended rather than "q" + text: GCC 12 reports a false overlap (-Wrestrict) for that form.
  std::string id = "q";
  id += std::to_string(index + 1);
  return id;
}

boost::json::array fallback_questions() {
  return boost::json::array{
      boost::json::object{{"id", question_id(0)}, {"type", "short-answer"}, {"question", "Primer vprašanja"}}};
}

std::optional<boost::json::array> questions_from_reply(std::string_view reply) {
  // Models often wrap the list in prose or a code fence: try each "[" as the start of the list.
  for (auto start = reply.find('['); start != std::string_view::npos; start = reply.find('[', start + 1)) {
    boost::json::stream_parser parser;
    boost::system::error_code ec;
    // write_some stops at the end of the first complete value, so prose after the list does no
    // harm. Broken or cut-off JSON leaves the parser unfinished, and the next bracket is tried.
    const auto used = parser.write_some(reply.data() + start, reply.size() - start, ec);
    (void)used;
    if (!parser.done()) continue;
    if (auto list = checked_list(parser.release())) return list;
  }
  return std::nullopt;
}

boost::json::array generate_questions(ai::ReplyProvider& provider, const TestRequest& request,
                                      std::string* sample_notice) {
  // The notice is written only on the two ways to the sample question. It stays untouched on
  // success, which is how generate_test knows whether to send one.
  auto tell = [&](std::string_view why) {
    if (sample_notice) *sample_notice = std::string(why) + ", so this test holds only a sample question.";
  };
  try {
    const ai::Conversation conversation{
        boost::json::object{{"role", "system"},
                            {"content", "Si učitelj, ki sestavlja preizkuse znanja. Odgovarjaš samo v JSON."}},
        boost::json::object{{"role", "user"}, {"content", prompt_for(request)}}};
    if (auto questions = questions_from_reply(provider.reply(conversation, kModel))) return std::move(*questions);
    logger().warn("Test generator reply held no usable questions; using the sample question");
    tell("The AI did not answer with usable questions. Try again later");
  } catch (const ai::ReplyError& e) {
    // CallCancelled is also a ReplyError, so without this rethrow a cancelled call would return
    // the sample question and generate_test would store it.
    if (dynamic_cast<const ai::CallCancelled*>(&e)) throw;  // nobody waits for the test any more
    logger().warn("Test generator unavailable; using the sample question", {{"reason", e.what()}});
    tell("No AI service could be reached (an administrator sets it with the server setting OLLAMA_BASE_URL or "
         "OPENAI_API_KEY)");
  }
  return fallback_questions();
}

}  // namespace tavrel::api
