/*
 * Connects stored review rows, deck settings and learner parameters to the srs scheduling
 * functions. Previewing and rating take the same path: learner parameters and deck settings make a
 * schedule, card_memory turns the row into a memory, and srs::review or srs::next_ease_review
 * gives the next due time. rate_card is the one function here that writes; it advances both
 * schedules on the row and adds a log entry. replay_card goes the other way and derives the memory
 * from those log entries without reading the row.
 */
#include "domain/flashcard_memory.hpp"

#include <boost/json/parse.hpp>
#include <cctype>
#include <charconv>
#include <string_view>
#include <vector>

namespace tavrel::domain {

namespace {

using model::FlashcardDeck;
using model::FlashcardReview;
using model::FlashcardReviewLog;
using model::Query;

srs::EaseState ease_of(const FlashcardReview& row) {
  return {row.easeFactor, row.repetitions, row.interval};
}

// The numbers of a flat JSON array of numbers, each read from its text to the nearest double. The JSON
// reader may round a long decimal to a neighbouring double, and stored parameters must read back as the
// very values that were fitted and written. Empty when the text is not such an array.
std::optional<std::vector<double>> exact_parameter_numbers(std::string_view text) {
  // Takes what lies between the first opening and the last closing bracket. A nested array
  // therefore leaves a bracket inside a token and fails as a number.
  const auto open = text.find('[');
  const auto close = text.rfind(']');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  std::vector<double> out;
  auto rest = text.substr(open + 1, close - open - 1);
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    auto token = rest.substr(0, comma);
    while (!token.empty() && std::isspace(static_cast<unsigned char>(token.front()))) token.remove_prefix(1);
    while (!token.empty() && std::isspace(static_cast<unsigned char>(token.back()))) token.remove_suffix(1);
    double number = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), number);
    // The whole token has to be consumed: 1.5x stops from_chars early and rejects the list, as
    // does an empty token between two commas.
    if (token.empty() || ec != std::errc{} || end != token.data() + token.size()) return std::nullopt;
    out.push_back(number);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

// The JSON parser decides whether the text is a well-formed array of the right size, while
// exact_parameter_numbers supplies the values. The parser's own doubles serve only when the exact
// reading fails. One bad entry discards the whole set, so fitted and default values are not mixed.
std::optional<srs::Parameters> parse_parameters(const std::string& text) {
  boost::system::error_code ec;
  auto value = boost::json::parse(text, ec);
  if (ec || !value.is_array() || value.as_array().size() != srs::kParameterCount) return std::nullopt;
  const auto exact = exact_parameter_numbers(text);
  srs::Parameters w{};
  for (std::size_t i = 0; i < srs::kParameterCount; ++i) {
    const auto& item = value.as_array()[i];
    if (!item.is_number()) return std::nullopt;
    w[i] = exact && exact->size() == srs::kParameterCount ? (*exact)[i] : item.to_number<double>();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected too.
    if (!(w[i] >= srs::kLowerBounds[i] && w[i] <= srs::kUpperBounds[i])) return std::nullopt;
  }
  return w;
}

}  // namespace

// A learner without a row and one whose stored text is unusable both get the defaults, so a
// damaged fit does not stop reviews.
srs::Parameters learner_parameters(const model::Repositories& repos, const std::string& user_id) {
  auto row = repos.flashcardParameters().find_by(&model::FlashcardParameters::userId, user_id);
  if (!row) return srs::kDefaultParameters;
  return parse_parameters(row->parameters).value_or(srs::kDefaultParameters);
}

srs::DeckSchedule deck_schedule(const FlashcardDeck& deck, const srs::Parameters& w) {
  srs::DeckSchedule out;
  out.w = w;
  // Stored settings are pulled into range instead of refused; a maximumInterval of 0, for example,
  // becomes 1 day.
  out.desiredRetention = std::clamp(deck.desiredRetention, srs::kMinRetention, srs::kMaxRetention);
  out.maximumIntervalDays = std::clamp(deck.maximumInterval, 1, srs::kMaxIntervalLimit);
  out.exactIntervals = deck.exactIntervals;
  // Steps that do not parse leave the ones DeckSchedule starts with.
  if (auto steps = srs::parse_steps(deck.learningSteps)) out.learningSteps = std::move(*steps);
  if (auto steps = srs::parse_steps(deck.relearningSteps)) out.relearningSteps = std::move(*steps);
  return out;
}

srs::Memory card_memory(const FlashcardReview& row, const srs::Parameters& w) {
  const auto state = row.memoryState ? srs::parse_state(*row.memoryState) : std::nullopt;
  // A missing state and an unknown state name both lead to conversion from the ease fields.
  // Nothing is stored here; the converted memory reaches the row at the next rate_card.
  if (!state) return srs::memory_from_ease(w, ease_of(row), row.lastReviewed, row.nextReview);
  srs::Memory m;
  m.state = *state;
  m.step = row.memoryStep;
  m.stability = row.stability;
  m.difficulty = row.memoryDifficulty;
  // A card in state New gets no last review, even when the row carries a date.
  if (m.state != srs::CardState::New) m.lastReview = row.lastReviewed;
  m.due = row.nextReview;
  m.lapses = row.lapses;
  m.reps = row.reps;
  return m;
}

boost::json::object memory_json(const FlashcardReview& row, const srs::Parameters& w, model::Timestamp now) {
  const auto m = card_memory(row, w);
  const bool rated = m.state != srs::CardState::New;
  // A card not yet rated has no meaningful stability, difficulty or retrievability, so these are
  // null and not zero. `due` is read from the row, which holds the date chosen by the deck's
  // scheduler.
  return {{"state", srs::state_name(m.state)},
          {"stability", rated ? boost::json::value(m.stability) : nullptr},
          {"difficulty", rated ? boost::json::value(m.difficulty) : nullptr},
          {"retrievability", rated ? boost::json::value(srs::retrievability_now(w, m, now)) : nullptr},
          {"due", model::format_iso8601(row.nextReview)},
          {"lapses", m.lapses},
          {"reps", m.reps}};
}

boost::json::array next_intervals(const FlashcardDeck& deck, const FlashcardReview& row, const srs::Parameters& w,
                                  model::Timestamp now) {
  const auto schedule = deck_schedule(deck, w);
  const auto memory = card_memory(row, w);
  boost::json::array out;
  // The position in the array is the quality, so the result has five entries. The fuzz seed uses
  // the same card id and reps as rate_card, so the preview draws on the same seed as the rating
  // that follows.
  for (int quality = 0; quality <= 4; ++quality) {
    const auto due = deck.scheduler == kEaseScheduler
                         ? srs::next_ease_review(ease_of(row), quality, now).due
                         : srs::review(schedule, memory, srs::rating_from_quality(quality), now,
                                       srs::fuzz_seed(row.flashcardId, memory.reps))
                               .due;
    // The cast cuts off fractions: a due time 90.7 seconds ahead is given as 90.
    out.push_back(std::chrono::duration_cast<std::chrono::seconds>(due - now).count());
  }
  return out;
}

// The order matters: the old memory and ease are read from `row`, the log entry is made from the
// old memory, and only then is the row overwritten. A `now` at or before the last review is moved
// to one millisecond after it, and the log, both schedules and lastReviewed all use the moved
// time.
void rate_card(model::Repositories& tx, const FlashcardDeck& deck, const std::string& student_id,
               FlashcardReview& row, int quality, model::Timestamp now, std::optional<int> duration_ms) {
  const auto w = learner_parameters(tx, student_id);
  const auto before = card_memory(row, w);
  // Ratings of a card keep their order in the log even when the clock gives two the same instant.
  if (before.lastReview && now <= *before.lastReview) now = *before.lastReview + std::chrono::milliseconds(1);
  const auto rating = srs::rating_from_quality(quality);
  const auto after =
      srs::review(deck_schedule(deck, w), before, rating, now, srs::fuzz_seed(row.flashcardId, before.reps));
  // Ease is advanced even when the deck uses the other scheduler, so both sets of fields stay
  // current if the deck's scheduler is changed.
  const auto ease = srs::next_ease_review(ease_of(row), quality, now);

  FlashcardReviewLog entry;
  entry.flashcardId = row.flashcardId;
  entry.studentId = student_id;
  entry.reviewedAt = now;
  entry.rating = static_cast<int>(rating);
  entry.stateBefore = std::string(srs::state_name(before.state));
  entry.elapsedDays = srs::elapsed_days(before, now);
  entry.durationMs = duration_ms;
  tx.flashcardReviewLog().create(entry);

  row.quality = quality;
  row.easeFactor = ease.state.easeFactor;
  row.repetitions = ease.state.repetitions;
  row.interval = ease.state.interval;
  row.memoryState = std::string(srs::state_name(after.state));
  row.memoryStep = after.step;
  row.stability = after.stability;
  row.memoryDifficulty = after.difficulty;
  row.lapses = after.lapses;
  row.reps = after.reps;
  row.lastReviewed = now;
  // The due time is the only field that depends on the deck's scheduler, so a changed scheduler
  // affects a card from its next rating on.
  row.nextReview = deck.scheduler == kEaseScheduler ? ease.due : after.due;
  tx.flashcardReview().update(row);
}

// Applies the deck's present settings and the given parameters to the whole history, not those in
// force at each rating. The log is read oldest first because each rating builds on the memory left
// by the one before.
srs::Memory replay_card(const model::Repositories& repos, const FlashcardDeck& deck, const std::string& card_id,
                        const srs::Parameters& w) {
  std::vector<srs::LoggedRating> log;
  for (const auto& entry : repos.flashcardReviewLog().find_many(
           Query<FlashcardReviewLog>(model::eq(&FlashcardReviewLog::flashcardId, card_id))
               .order_by(&FlashcardReviewLog::reviewedAt))) {
    // The clamp keeps the cast within the four ratings: a stored 0 becomes 1 and a 7 becomes 4.
    log.push_back({entry.reviewedAt, static_cast<srs::Rating>(std::clamp(entry.rating, 1, 4))});
  }
  return srs::replay(deck_schedule(deck, w), log, srs::fuzz_seed(card_id, 0));
}

}  // namespace tavrel::domain
