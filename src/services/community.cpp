/*
 * Adds community vocabulary to look-ups and uploads learned senses. add_community_senses reads the
 * stored token, asks request_enrich and appends only translations the entry lacks.
 * contribute_senses reads the token, then a pending batch, and sends the batch only when both were
 * read from the same database generation. Once the server answers, mark_senses_contributed writes
 * through write_if_unswitched, so a switch to another account's database during the upload leaves
 * the rows pending. A refused token goes through expire_session.
 */
#include "services/community.hpp"

#include <set>

#include "db/generation.hpp"
#include "db/learned_senses.hpp"
#include "db/settings.hpp"
#include "log.hpp"
#include "services/account_server.hpp"
#include "services/auth.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

spdlog::logger& community_log() {
  return log_for("tessavol_lib::services::community");
}

// The batch and the generation of the database it was read from.
struct PendingBatch {
  std::vector<db::PendingSense> rows;
  std::uint64_t generation = 0;
};

// The rows and the generation counter are read while the db lock is held, so the generation names
// the database the rows came from. A lock or query failure is passed on.
Result<PendingBatch> read_pending_batch(AppState& state) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  auto rows = db::pending_senses(**db, kContributionBatch);
  if (!rows) return std::unexpected(std::move(rows.error()));
  return PendingBatch{std::move(*rows), state.db_generation.load()};
}

}  // namespace

void add_community_senses(AppState& state, std::string_view word, records::DictionaryEntry& entry,
                          std::int64_t timeout_ms) {
  const db::Settings settings = db::state_settings(state);
  // Returns before any network call when sharing is off or the entry already has more than
  // kMaxSensesForCommunity (11) senses.
  if (!settings.contribute_vocabulary || entry.uzbek_senses.size() > kMaxSensesForCommunity) return;
  auto token = read_session_token(state);
  if (!token || !*token) return;
  auto senses = request_enrich(state, (*token)->token, word, timeout_ms);
  if (!senses) {
    community_log().debug("community enrich skipped for {}: {}", word,
                          app_error_message(senses.error()));
    return;
  }
  // Translations are compared lower-cased, so an existing "Kitob" blocks a server "kitob". Because
  // known grows as senses are appended, a server sense that repeats an earlier server sense is
  // dropped too.
  std::set<std::string> known;
  for (const auto& sense : entry.uzbek_senses) known.insert(lowercase(sense.translation));
  for (auto& sense : *senses) {
    // Appending stops once the entry holds db::kMaxUzbekSenses senses; senses already in the entry
    // are never removed.
    if (entry.uzbek_senses.size() >= db::kMaxUzbekSenses) break;
    if (!known.insert(lowercase(sense.translation)).second) continue;
    entry.uzbek_senses.push_back(std::move(sense));
  }
}

json::Json to_json(const ContributionResult& result) {
  return json::Json{{"uploaded", result.uploaded},
                    {"accepted", result.accepted},
                    {"duplicates", result.duplicates}};
}

Result<ContributionResult> contribute_senses(AppState& state) {
  const db::Settings settings = db::state_settings(state);
  if (!settings.contribute_vocabulary) return ContributionResult{};
  auto token = read_session_token(state);
  if (!token) return std::unexpected(std::move(token.error()));
  if (!*token) return ContributionResult{};
  auto batch = read_pending_batch(state);
  if (!batch) return std::unexpected(std::move(batch.error()));
  // Another account's database opened since the token was read: its rows are not this
  // account's to send.
  if (batch->rows.empty() || batch->generation != (*token)->generation) return ContributionResult{};

  // senses and ids are filled in the same order, so ids names exactly the rows that are sent.
  std::vector<ContributedSense> senses;
  std::vector<std::int64_t> ids;
  for (const auto& row : batch->rows) {
    senses.push_back({row.word, row.translation, row.part_of_speech});
    ids.push_back(row.id);
  }
  auto reply = request_contribute(state, (*token)->token, senses, settings.request_timeout_ms);
  if (!reply) return std::unexpected(std::move(reply.error()));
  // A refused token ends in expire_session's error before any marking, so the batch stays pending.
  if (std::holds_alternative<SessionRefused>(*reply))
    return std::unexpected(expire_session(state, **token));
  const auto& counts = std::get<ContributeCounts>(*reply);
  // Marks with the batch's generation rather than the current one, so rows are marked only in the
  // database they were read from.
  auto marked = mark_senses_contributed(state, batch->generation, ids);
  if (!marked) return std::unexpected(std::move(marked.error()));
  // uploaded counts the rows sent, even when marking found the database switched and changed none;
  // accepted and duplicates come from the server.
  return ContributionResult{static_cast<std::int64_t>(ids.size()), counts.accepted,
                            counts.duplicates};
}

Result<std::int64_t> mark_senses_contributed(AppState& state, std::uint64_t generation,
                                             const std::vector<std::int64_t>& ids) {
  std::int64_t changed = 0;
  // changed is set inside the callback because write_if_unswitched's own value only tells whether
  // the write ran.
  auto written = db::write_if_unswitched(state, generation, [&](sqlite::Connection& db) {
    auto marked = db::mark_contributed(db, ids, now_ms());
    if (marked) changed = *marked;
    return marked;
  });
  if (!written) return std::unexpected(std::move(written.error()));
  if (!*written)
    community_log().info("database switched during the upload; {} senses stay pending", ids.size());
  return changed;
}

}  // namespace tessavol::services
