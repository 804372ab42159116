/*
 * Tests the SQLite-backed dictionary cache and lookup history. It covers storing and reading
 * cached entries under a normalized word, and discarding unreadable payloads with a warning. It
 * checks the caps on dictionary_cache (20,000 rows) and lookup_history (500 rows), which are kept
 * by deleting the oldest rows after a write, and that a failed prune is only logged while the
 * write itself still succeeds. TestApp gives each test a fresh database, reached through with_db,
 * exec, scalar and text. LogCapture collects log records per target so the warnings can be matched
 * exactly.
 */
#include "db/cache.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.hpp"
#include "support/test_app.hpp"

namespace tessavol::testing {
namespace {

using db::BoundedTable;
using db::CachedEntry;
using records::DictionaryEntry;
using records::DictionaryProvider;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Log target of the cache code; the unreadable-row and failed-prune tests filter the captured
// records by it.
constexpr const char* kCacheLog = "tessavol_lib::db::cache";

// count rows word "w<i>" fetched at i (dictionary_cache) or looked up at i (lookup_history).
void fill_cache(sqlite::Connection& db, int count) {
  // One transaction around all inserts lets up to 20,000 rows commit together instead of each
  // insert committing on its own.
  auto tx = db.transaction();
  // ASSERT in a void helper returns from the helper only, so the calling test keeps running after
  // a failure here.
  ASSERT_TRUE(tx.has_value());
  // Word "w<i>" is fetched at i, so w0 holds the smallest fetched_at and is the first row a prune
  // removes.
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(db.execute("INSERT INTO dictionary_cache (word, provider, payload, fetched_at) "
                           "VALUES (?1, 'freeDictionary', '{\"word\":\"w\"}', ?2)",
                           "w" + std::to_string(i), i)
                    .has_value());
  ASSERT_TRUE(tx->commit().has_value());
}

// Same seeding for lookup_history; first_time shifts every time, so first_time = 1 gives times
// 1..count and leaves time 0 free for rows that must be older.
void fill_history(sqlite::Connection& db, int count, int first_time = 0) {
  auto tx = db.transaction();
  ASSERT_TRUE(tx.has_value());
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(db.execute("INSERT INTO lookup_history (word, looked_up_at) VALUES (?1, ?2)",
                           "w" + std::to_string(i), first_time + i)
                    .has_value());
  ASSERT_TRUE(tx->commit().has_value());
}

// The word is spliced into the SQL text, so it must not contain a single quote; true when exactly
// one row of any provider has that word.
bool cached(TestApp& app, const std::string& word) {
  return app.scalar("SELECT COUNT(*) FROM dictionary_cache WHERE word = '" + word + "'") == 1;
}

TEST(DictionaryCacheTest, StoresUnderTheWordAndProviderAndReadsBackUnderTheNormalizedWord) {
  TestApp app;
  const DictionaryEntry first{.word = "hello", .license = "first"};
  const DictionaryEntry second{.word = "hello", .license = "second"};
  app.with_db([&](sqlite::Connection& db) {
    ASSERT_TRUE(
        db::store_cached_entry(db, "hello", DictionaryProvider::FreeDictionary, first, 1000));
    // "  Hello!! " finds the row stored for "hello", so the read trims, lowercases and strips the
    // trailing punctuation before querying.
    EXPECT_EQ(db::get_cached_entry(db, "  Hello!! ", DictionaryProvider::FreeDictionary),
              (Result<std::optional<CachedEntry>>(CachedEntry{first, 1000})));
    // The provider is part of the key: the same word under Wiktionary is a miss, not an error.
    EXPECT_EQ(db::get_cached_entry(db, "hello", DictionaryProvider::Wiktionary),
              Result<std::optional<CachedEntry>>(std::nullopt));
    // A second store of the same word and provider replaces the row.
    ASSERT_TRUE(
        db::store_cached_entry(db, "hello", DictionaryProvider::FreeDictionary, second, 2000));
    EXPECT_EQ(db::get_cached_entry(db, "hello", DictionaryProvider::FreeDictionary),
              (Result<std::optional<CachedEntry>>(CachedEntry{second, 2000})));
  });
  // The replacing store leaves one row, keeps the provider as the text "freeDictionary" and holds
  // the serialized second entry as payload.
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM dictionary_cache"), 1);
  EXPECT_EQ(app.text("SELECT provider FROM dictionary_cache"), "freeDictionary");
  EXPECT_EQ(app.text("SELECT payload FROM dictionary_cache"),
            records::serialize_dictionary_entry(second));
}

TEST(DictionaryCacheTest, AWordOfPunctuationOnlyIsNotLookedForAtAll) {
  TestApp app;
  // With the table gone, any query would return an error, so a plain nullopt proves that a word
  // normalizing to nothing never reaches the database.
  app.exec("DROP TABLE dictionary_cache");  // a query would fail
  app.with_db([](sqlite::Connection& db) {
    EXPECT_EQ(db::get_cached_entry(db, " ?!. ", DictionaryProvider::FreeDictionary),
              Result<std::optional<CachedEntry>>(std::nullopt));
  });
}

// payload is stored as-is; error is the parser message whose first 20 characters must appear in
// the warning.
struct UnreadableCase {
  std::string payload;
  std::string error;
};

// Each case stores the bad payload under wiktionary next to a readable freeDictionary row for the
// same word, so the test can show that only the unreadable row is removed.
TEST(DictionaryCacheTest, AnUnreadablePayloadIsLoggedDeletedAndReadAsMissing) {
  const std::vector<UnreadableCase> cases = {
      {"not json", "syntax error while parsing value - invalid literal; last read: 'n'"},
      {R"({"phonetic":"/x/"})", "missing field `word`"},
      {R"({"word":"x","phonetics":null})", "invalid type: null, expected a sequence"},
      {R"({"word":"x","meanings":[{"definitions":[]}]})", "missing field `partOfSpeech`"},
  };
  for (const auto& c : cases) {
    // A fresh TestApp per case gives each payload an empty table.
    TestApp app;
    app.with_db([&](sqlite::Connection& db) {
      ASSERT_TRUE(
          db.execute("INSERT INTO dictionary_cache VALUES ('x', 'wiktionary', ?1, 5), "
                     "('x', 'freeDictionary', '{\"word\":\"x\"}', 5)",
                     c.payload));
    });
    // Created after seeding, so only records written by the read are captured.
    LogCapture log;
    app.with_db([&](sqlite::Connection& db) {
      EXPECT_EQ(db::get_cached_entry(db, "x", DictionaryProvider::Wiktionary),
                Result<std::optional<CachedEntry>>(std::nullopt))
          << c.payload;
    });
    EXPECT_THAT(log.of(kCacheLog),
                ElementsAre(HasSubstr("WARN|discarding unreadable dictionary cache row for x: ")))
        << c.payload;
    // Only a 20-character prefix is compared; for example "missing field `word`" is exactly 20
    // characters and is matched whole.
    EXPECT_THAT(log.of(kCacheLog).front(), HasSubstr(c.error.substr(0, 20))) << c.payload;
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM dictionary_cache WHERE provider = 'wiktionary'"), 0);
    // The readable row for the other provider survives the deletion.
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM dictionary_cache WHERE provider = 'freeDictionary'"),
              1);
  }
}

TEST(DictionaryCacheTest, HoldsTwentyThousandRowsAndDropsTheOldestByFetchTime) {
  TestApp app;
  const DictionaryEntry entry{.word = "new"};
  // Seeds w0..w19998 at fetch times 0..19998, one row below the cap.
  app.with_db([&](sqlite::Connection& db) { fill_cache(db, 19'999); });
  // At the limit nothing is pruned.
  app.with_db([&](sqlite::Connection& db) {
    // Fetch time 50,000 is newer than every seeded row; the table now holds exactly 20,000 rows,
    // which is not above the limit.
    ASSERT_TRUE(db::store_cached_entry(db, "first", DictionaryProvider::Wiktionary, entry, 50'000));
  });
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM dictionary_cache"), 20'000);
  EXPECT_TRUE(cached(app, "w0"));
  // Refreshing a stored word is an update: still 20,000 rows, none deleted.
  app.with_db([&](sqlite::Connection& db) {
    // w5 already exists, so this store replaces its row and moves its fetch time to 60,000 without
    // adding a row.
    ASSERT_TRUE(
        db::store_cached_entry(db, "w5", DictionaryProvider::FreeDictionary, entry, 60'000));
  });
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM dictionary_cache"), 20'000);
  EXPECT_TRUE(cached(app, "w0"));
  // One row more than the limit: the oldest fetch goes.
  app.with_db([&](sqlite::Connection& db) {
    // This is row 20,001; the prune deletes the row with the smallest fetched_at, w0 at 0, and
    // keeps w1 at 1.
    ASSERT_TRUE(
        db::store_cached_entry(db, "second", DictionaryProvider::Wiktionary, entry, 70'000));
  });
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM dictionary_cache"), 20'000);
  EXPECT_FALSE(cached(app, "w0"));
  EXPECT_TRUE(cached(app, "w1"));
  EXPECT_TRUE(cached(app, "w5"));
  EXPECT_TRUE(cached(app, "second"));
}

TEST(LookupHistoryTest, HoldsFiveHundredRowsAndDropsTheOldestWithTiesByTheEarlierRow) {
  TestApp app;
  app.with_db([&](sqlite::Connection& db) {
    // Two rows share the oldest time: the earlier row goes first.
    ASSERT_TRUE(db.execute(
        "INSERT INTO lookup_history (word, looked_up_at) VALUES ('tie1', 0), ('tie2', 0)"));
    // Times 1..497 keep the two tie rows at 0 as the oldest; together they make 499 rows.
    fill_history(db, 497, 1);
  });
  app.with_db([](sqlite::Connection& db) { ASSERT_TRUE(db::record_lookup(db, "at limit")); });
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history"), 500);
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history WHERE word LIKE 'tie%'"), 2);
  // Row 501: of the two rows at time 0 only tie1, the one inserted first, is deleted.
  app.with_db([](sqlite::Connection& db) { ASSERT_TRUE(db::record_lookup(db, "over")); });
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history"), 500);
  EXPECT_EQ(app.text("SELECT group_concat(word) FROM lookup_history WHERE word LIKE 'tie%'"),
            "tie2");
  app.with_db([](sqlite::Connection& db) { ASSERT_TRUE(db::record_lookup(db, "again")); });
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history WHERE word LIKE 'tie%'"), 0);
  // w0 at time 1 is still present, so each prune removes only the surplus, one row per write here.
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history WHERE word = 'w0'"), 1);
}

TEST(LookupHistoryTest, RecordsTheWordWithWhiteSpaceCollapsedAndNothingForABlankWord) {
  TestApp app;
  app.with_db([](sqlite::Connection& db) {
    // Inner runs of spaces and tabs become one space and the ends are trimmed.
    ASSERT_TRUE(db::record_lookup(db, "  ice \t cream "));
    // A blank word succeeds but writes no row.
    ASSERT_TRUE(db::record_lookup(db, " \n "));
  });
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history"), 1);
  EXPECT_EQ(app.text("SELECT word FROM lookup_history"), "ice cream");
  // looked_up_at comes from a clock reading, not from a value the caller passes.
  EXPECT_GT(app.scalar("SELECT looked_up_at FROM lookup_history"), 1'700'000'000'000);
}

// A prune that fails must not turn the write that preceded it into a failure; the table is
// pruned by the next write instead.
TEST(BoundedTablePruneTest, AFailedPruneKeepsTheWriteAndTheNextWritePrunes) {
  TestApp app;
  app.with_db([&](sqlite::Connection& db) {
    // Both tables are filled exactly to their caps, so one more write puts each of them one row
    // over.
    fill_cache(db, 20'000);
    fill_history(db, 500);
  });
  // TEMP triggers abort every DELETE on either table, so the prunes fail while the inserts still
  // go through.
  app.exec(
      "CREATE TEMP TRIGGER no_cache_delete BEFORE DELETE ON dictionary_cache "
      "BEGIN SELECT RAISE(ABORT, 'deleting is not allowed'); END;"
      "CREATE TEMP TRIGGER no_history_delete BEFORE DELETE ON lookup_history "
      "BEGIN SELECT RAISE(ABORT, 'deleting is not allowed'); END;");
  {
    LogCapture log;
    app.with_db([](sqlite::Connection& db) {
      EXPECT_TRUE(db::store_cached_entry(db, "kept", DictionaryProvider::FreeDictionary,
                                         {.word = "kept"}, 90'000));
      EXPECT_TRUE(db::record_lookup(db, "kept"));
    });
    // One WARN per table, naming the table and carrying the database error text.
    EXPECT_THAT(log.of(kCacheLog),
                ElementsAre("WARN|could not prune dictionary_cache, will retry on the next write: "
                            "Could not read or write local data: deleting is not allowed",
                            "WARN|could not prune lookup_history, will retry on the next write: "
                            "Could not read or write local data: deleting is not allowed"));
  }
  // The new rows stay and nothing was deleted: 20,001 and 501.
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM dictionary_cache"), 20'001);
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history"), 501);
  EXPECT_TRUE(cached(app, "kept"));

  app.exec("DROP TRIGGER no_cache_delete; DROP TRIGGER no_history_delete;");
  // The tables now hold 20,002 and 502 rows; this write's prune removes both surplus rows, not
  // just one.
  app.with_db([](sqlite::Connection& db) {
    EXPECT_TRUE(db::store_cached_entry(db, "next", DictionaryProvider::FreeDictionary,
                                       {.word = "next"}, 95'000));
    EXPECT_TRUE(db::record_lookup(db, "next"));
  });
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM dictionary_cache"), 20'000);
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history"), 500);
  // w0 and w1, the two oldest fetches, are the rows removed.
  EXPECT_FALSE(cached(app, "w0"));
  EXPECT_FALSE(cached(app, "w1"));
  EXPECT_TRUE(cached(app, "kept"));
}

TEST(BoundedTablePruneTest, AFailedInsertIsTheWritesError) {
  TestApp app;
  app.exec(
      "CREATE TEMP TRIGGER no_insert BEFORE INSERT ON lookup_history "
      "BEGIN SELECT RAISE(ABORT, 'read only'); END;");
  app.with_db([](sqlite::Connection& db) {
    // An insert failure is returned to the caller as a Database error whose text is the raw
    // trigger message, without the prefix seen in the prune warnings.
    EXPECT_EQ(db::record_lookup(db, "word"),
              Result<void>(std::unexpected(AppError{ErrorKind::Database, "read only"})));
  });
}

// table_count_exceeds is true only when the row count is strictly greater than the limit; for
// example, lookup_history has 3 rows, so a limit of 2 gives true and a limit of 3 gives false.
TEST(TableCountExceedsTest, CountsEachBoundedTableAgainstTheLimit) {
  TestApp app;
  app.exec(
      "INSERT INTO dictionary_cache VALUES ('a', 'wiktionary', '{}', 1), ('b', 'wiktionary', '{}', "
      "1);"
      "INSERT INTO lookup_history (word, looked_up_at) VALUES ('a', 1), ('b', 1), ('c', 1);"
      "INSERT INTO translation_cache (source_text, source_lang, target_lang, provider, "
      "translated_text, fetched_at) VALUES ('a', 'en', 'uz', 'myMemory', 'b', 1);");
  const std::vector<std::pair<BoundedTable, std::int64_t>> counts = {
      {BoundedTable::DictionaryCache, 2},
      {BoundedTable::LookupHistory, 3},
      {BoundedTable::TranslationCache, 1}};
  app.with_db([&](sqlite::Connection& db) {
    for (const auto& [table, count] : counts) {
      EXPECT_EQ(db::table_count_exceeds(db, table, count - 1), Result<bool>(true)) << count;
      EXPECT_EQ(db::table_count_exceeds(db, table, count), Result<bool>(false)) << count;
    }
  });
}

}  // namespace
}  // namespace tessavol::testing
