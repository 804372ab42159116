/*
 * Enriches dictionary entries from a bundled read-only SQLite dictionary and from built-in tables.
 * It tags each pronunciation with a US or UK region, fills irregular verb forms and base forms,
 * estimates a CEFR level, and adds Uzbek senses and meaning translations from offline rows.
 * enrich_entry_locally runs these steps in a set order: fill_uzbek_senses depends on the base form
 * that fill_verb_forms sets and copies the level that estimate_entry_cefr writes.
 * open_offline_dictionary supplies the connection. query_offline_dictionary and suggest_words lock
 * it for each call and answer no rows when the lock yields nothing. suggest_words ranks prefix and
 * substring matches for autocompletion.
 */
#include "db/local_dictionary.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <expected>
#include <unordered_map>

#include "log.hpp"
#include "text.hpp"

namespace tessavol::db {

using records::DictionaryEntry;
using records::Meaning;
using records::Phonetic;
using records::PhoneticRegion;
using records::UzbekSense;

namespace {

spdlog::logger& dictionary_log() {
  return log_for("tessavol_lib::db::local_dictionary");
}

// The probe's failure is reported as a warning of its own, not as a database error.
std::expected<std::int64_t, std::string> count_senses(sqlite3* handle) {
  // Uses the raw handle, so that a failure gives SQLite's own message text for the warning and not
  // an app error.
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(handle, "SELECT COUNT(*) FROM dictionary", -1, &raw, nullptr) != SQLITE_OK)
    return std::unexpected(sqlite3_errmsg(handle));
  const sqlite::Statement stmt(raw);
  // An empty table still yields one row holding 0, so any result other than a row means the table
  // could not be read.
  if (sqlite3_step(raw) != SQLITE_ROW) return std::unexpected(sqlite3_errmsg(handle));
  return sqlite3_column_int64(raw, 0);
}

// Base, past and past participle of each irregular verb, indexed by base and by form in the maps
// below. A word may appear in more than one role: lay is a base and also the past of lie.
constexpr IrregularVerb kIrregularVerbs[] = {
    {"arise", "arose", "arisen"},
    {"awake", "awoke", "awoken"},
    {"be", "was", "been"},
    {"bear", "bore", "borne"},
    {"beat", "beat", "beaten"},
    {"become", "became", "become"},
    {"befall", "befell", "befallen"},
    {"begin", "began", "begun"},
    {"behold", "beheld", "beheld"},
    {"bend", "bent", "bent"},
    {"beset", "beset", "beset"},
    {"bet", "bet", "bet"},
    {"bid", "bid", "bid"},
    {"bind", "bound", "bound"},
    {"bite", "bit", "bitten"},
    {"bleed", "bled", "bled"},
    {"blow", "blew", "blown"},
    {"break", "broke", "broken"},
    {"breed", "bred", "bred"},
    {"bring", "brought", "brought"},
    {"broadcast", "broadcast", "broadcast"},
    {"build", "built", "built"},
    {"burn", "burned", "burned"},
    {"burst", "burst", "burst"},
    {"buy", "bought", "bought"},
    {"cast", "cast", "cast"},
    {"catch", "caught", "caught"},
    {"choose", "chose", "chosen"},
    {"cling", "clung", "clung"},
    {"come", "came", "come"},
    {"cost", "cost", "cost"},
    {"creep", "crept", "crept"},
    {"cut", "cut", "cut"},
    {"deal", "dealt", "dealt"},
    {"dig", "dug", "dug"},
    {"dive", "dived", "dived"},
    {"do", "did", "done"},
    {"draw", "drew", "drawn"},
    {"dream", "dreamed", "dreamed"},
    {"drink", "drank", "drunk"},
    {"drive", "drove", "driven"},
    {"dwell", "dwelt", "dwelt"},
    {"eat", "ate", "eaten"},
    {"fall", "fell", "fallen"},
    {"feed", "fed", "fed"},
    {"feel", "felt", "felt"},
    {"fight", "fought", "fought"},
    {"find", "found", "found"},
    {"flee", "fled", "fled"},
    {"fling", "flung", "flung"},
    {"fly", "flew", "flown"},
    {"forbid", "forbade", "forbidden"},
    {"forecast", "forecast", "forecast"},
    {"forget", "forgot", "forgotten"},
    {"forgive", "forgave", "forgiven"},
    {"forsake", "forsook", "forsaken"},
    {"freeze", "froze", "frozen"},
    {"get", "got", "gotten"},
    {"give", "gave", "given"},
    {"go", "went", "gone"},
    {"grind", "ground", "ground"},
    {"grow", "grew", "grown"},
    {"hang", "hung", "hung"},
    {"have", "had", "had"},
    {"hear", "heard", "heard"},
    {"hide", "hid", "hidden"},
    {"hit", "hit", "hit"},
    {"hold", "held", "held"},
    {"hurt", "hurt", "hurt"},
    {"input", "input", "input"},
    {"keep", "kept", "kept"},
    {"kneel", "knelt", "knelt"},
    {"know", "knew", "known"},
    {"lay", "laid", "laid"},
    {"lead", "led", "led"},
    {"lean", "leaned", "leaned"},
    {"leap", "leaped", "leaped"},
    {"learn", "learned", "learned"},
    {"leave", "left", "left"},
    {"lend", "lent", "lent"},
    {"let", "let", "let"},
    {"lie", "lay", "lain"},
    {"light", "lit", "lit"},
    {"lose", "lost", "lost"},
    {"make", "made", "made"},
    {"mean", "meant", "meant"},
    {"meet", "met", "met"},
    {"mistake", "mistook", "mistaken"},
    {"mow", "mowed", "mown"},
    {"offset", "offset", "offset"},
    {"overcome", "overcame", "overcome"},
    {"partake", "partook", "partaken"},
    {"pay", "paid", "paid"},
    {"proofread", "proofread", "proofread"},
    {"prove", "proved", "proven"},
    {"put", "put", "put"},
    {"quit", "quit", "quit"},
    {"read", "read", "read"},
    {"rebuild", "rebuilt", "rebuilt"},
    {"repay", "repaid", "repaid"},
    {"reset", "reset", "reset"},
    {"retell", "retold", "retold"},
    {"rid", "rid", "rid"},
    {"ride", "rode", "ridden"},
    {"ring", "rang", "rung"},
    {"rise", "rose", "risen"},
    {"run", "ran", "run"},
    {"say", "said", "said"},
    {"see", "saw", "seen"},
    {"seek", "sought", "sought"},
    {"sell", "sold", "sold"},
    {"send", "sent", "sent"},
    {"set", "set", "set"},
    {"sew", "sewed", "sewn"},
    {"shake", "shook", "shaken"},
    {"shave", "shaved", "shaved"},
    {"shed", "shed", "shed"},
    {"shine", "shone", "shone"},
    {"shoot", "shot", "shot"},
    {"show", "showed", "shown"},
    {"shrink", "shrank", "shrunk"},
    {"shut", "shut", "shut"},
    {"sing", "sang", "sung"},
    {"sink", "sank", "sunk"},
    {"sit", "sat", "sat"},
    {"slay", "slew", "slain"},
    {"sleep", "slept", "slept"},
    {"slide", "slid", "slid"},
    {"sling", "slung", "slung"},
    {"slit", "slit", "slit"},
    {"smell", "smelled", "smelled"},
    {"sow", "sowed", "sown"},
    {"speak", "spoke", "spoken"},
    {"speed", "sped", "sped"},
    {"spell", "spelled", "spelled"},
    {"spend", "spent", "spent"},
    {"spill", "spilled", "spilled"},
    {"spin", "spun", "spun"},
    {"spit", "spat", "spat"},
    {"split", "split", "split"},
    {"spoil", "spoiled", "spoiled"},
    {"spread", "spread", "spread"},
    {"spring", "sprang", "sprung"},
    {"stand", "stood", "stood"},
    {"steal", "stole", "stolen"},
    {"stick", "stuck", "stuck"},
    {"sting", "stung", "stung"},
    {"stink", "stank", "stunk"},
    {"stride", "strode", "stridden"},
    {"strike", "struck", "struck"},
    {"string", "strung", "strung"},
    {"strive", "strove", "striven"},
    {"swear", "swore", "sworn"},
    {"sweep", "swept", "swept"},
    {"swell", "swelled", "swollen"},
    {"swim", "swam", "swum"},
    {"swing", "swung", "swung"},
    {"take", "took", "taken"},
    {"teach", "taught", "taught"},
    {"tear", "tore", "torn"},
    {"tell", "told", "told"},
    {"think", "thought", "thought"},
    {"thrust", "thrust", "thrust"},
    {"tread", "trod", "trodden"},
    {"throw", "threw", "thrown"},
    {"undergo", "underwent", "undergone"},
    {"understand", "understood", "understood"},
    {"undertake", "undertook", "undertaken"},
    {"undo", "undid", "undone"},
    {"unwind", "unwound", "unwound"},
    {"uphold", "upheld", "upheld"},
    {"upset", "upset", "upset"},
    {"wake", "woke", "woken"},
    {"wear", "wore", "worn"},
    {"weave", "wove", "woven"},
    {"weep", "wept", "wept"},
    {"win", "won", "won"},
    {"wind", "wound", "wound"},
    {"withdraw", "withdrew", "withdrawn"},
    {"withhold", "withheld", "withheld"},
    {"withstand", "withstood", "withstood"},
    {"wring", "wrung", "wrung"},
    {"write", "wrote", "written"},
};

// The index is the level number used throughout, from 0 for A1 to 5 for C2; kB1, kB2 and kC1 name
// indexes 2, 3 and 4.
constexpr std::array<std::string_view, 6> kCefrTexts = {"A1", "A2", "B1", "B2", "C1", "C2"};
constexpr int kB1 = 2;
constexpr int kB2 = 3;
constexpr int kC1 = 4;

// A word ending in one of these is raised one level by guess_cefr_level, at most to C1; the
// capping suffixes then hold it at B1 or below.
constexpr std::array<std::string_view, 15> kRaisingSuffixes = {
    "tion", "sion", "ity", "ous",   "ive",  "ate",  "ify", "ism",
    "ist",  "ical", "ic",  "ology", "ment", "ance", "ence"};
constexpr std::array<std::string_view, 8> kCappingSuffixes = {"ing", "ed",   "er",  "est",
                                                              "ly",  "ness", "ful", "less"};

// Substrings looked for in a lower-cased audio URL; the US marks are tried first, so a URL with
// marks of both kinds counts as US.
constexpr std::array<std::string_view, 7> kUsAudioMarks = {"-us.", "_us_",  "/us/",    "_us.",
                                                           "-us_", "en-us", "american"};
constexpr std::array<std::string_view, 9> kUkAudioMarks = {
    "-uk.", "_uk_", "/uk/", "_uk.", "-uk_", "en-gb", "-gb.", "_gb_", "british"};
// Transcription symbols counted as UK or as US; region_from_transcription decides only when marks
// of one side alone appear.
constexpr std::array<std::string_view, 7> kUkTranscriptionMarks = {
    "\u0259\u028a", "\u0252",       "\u025c\u02d0", "\u026a\u0259",
    "e\u0259",      "\u028a\u0259", "\u0251\u02d0"};
constexpr std::array<std::string_view, 4> kUsTranscriptionMarks = {"o\u028a", "\u025a", "\u025d",
                                                                   "\u0251"};

// Short or variant part-of-speech labels mapped to the full names used for comparison; unlisted
// labels pass through trimmed and lower-cased.
constexpr std::pair<std::string_view, std::string_view> kPartOfSpeechNames[] = {
    {"adj", "adjective"},     {"adv", "adverb"},
    {"det", "determiner"},    {"num", "numeral"},
    {"aux", "verb"},          {"prep", "preposition"},
    {"conj", "conjunction"},  {"pron", "pronoun"},
    {"excl", "interjection"}, {"number", "numeral"},
    {"pl noun", "noun"},      {"exclamation", "interjection"},
    {"plural noun", "noun"},  {"auxiliary verb", "verb"},
};

struct SuffixRule {
  std::string_view suffix;
  std::array<std::string_view, 2> endings;  // tried in order; the empty ending is the bare stem
  // The number of endings in use; a single-ending rule leaves its second slot empty, and without
  // this count that slot would be read as the bare stem.
  std::size_t ending_count;
};
// Every matching rule is applied. For example, running gives runn and runne, then run through the
// doubled-letter rule. tries gives try (ies), tri (es) and trie (s).
constexpr SuffixRule kSuffixRules[] = {
    {"ies", {"y"}, 1},    {"ied", {"y"}, 1},     {"ier", {"y"}, 1},    {"iest", {"y"}, 1},
    {"ily", {"y"}, 1},    {"ing", {"", "e"}, 2}, {"ed", {"", "e"}, 2}, {"es", {""}, 1},
    {"er", {"", "e"}, 2}, {"est", {"", "e"}, 2}, {"ly", {""}, 1},      {"s", {""}, 1},
};

// Ranks matches from 1 to 6: exact English, English prefix, exact Uzbek, Uzbek prefix, English
// containing, and else Uzbek containing. ?1 is the key, ?2 is key%, ?3 is %key% and ?4 is the
// limit. GROUP BY lower(english) keeps one row per English word.
constexpr std::string_view kSuggestSql =
    "SELECT english, type, transcript, uzbek, CASE WHEN lower(english) = ?1 THEN 1 "
    "WHEN lower(english) LIKE ?2 THEN 2 WHEN lower(uzbek) = ?1 THEN 3 "
    "WHEN lower(uzbek) LIKE ?2 THEN 4 WHEN lower(english) LIKE ?3 THEN 5 ELSE 6 END AS rank "
    "FROM dictionary WHERE (lower(english) LIKE ?3 OR lower(uzbek) LIKE ?3) "
    "GROUP BY lower(english) ORDER BY rank ASC, length(english) ASC, english ASC LIMIT ?4";
// The same query, with ?4 a LIKE pattern on the type column and the limit moved to ?5.
constexpr std::string_view kSuggestByTypeSql =
    "SELECT english, type, transcript, uzbek, CASE WHEN lower(english) = ?1 THEN 1 "
    "WHEN lower(english) LIKE ?2 THEN 2 WHEN lower(uzbek) = ?1 THEN 3 "
    "WHEN lower(uzbek) LIKE ?2 THEN 4 WHEN lower(english) LIKE ?3 THEN 5 ELSE 6 END AS rank "
    "FROM dictionary WHERE (lower(english) LIKE ?3 OR lower(uzbek) LIKE ?3) "
    "AND lower(type) LIKE ?4 "
    "GROUP BY lower(english) ORDER BY rank ASC, length(english) ASC, english ASC LIMIT ?5";

using VerbMap = std::unordered_map<std::string_view, const IrregularVerb*>;

// Built once on first use; the keys view the literals of the static table, so they stay valid for
// the whole run.
const VerbMap& irregular_verbs_by_base() {
  static const VerbMap map = [] {
    VerbMap built;
    for (const auto& verb : kIrregularVerbs) built.emplace(verb.base, &verb);
    return built;
  }();
  return map;
}

// Only pasts and participles are keys, and emplace never replaces, so the first verb in table
// order to claim a form keeps it. lay maps to lie here, while the base map gives lay itself.
const VerbMap& irregular_verbs_by_form() {
  static const VerbMap map = [] {
    VerbMap built;
    for (const auto& verb : kIrregularVerbs) {
      built.emplace(verb.past_participle, &verb);  // emplace keeps an existing key
      built.emplace(verb.past, &verb);
    }
    return built;
  }();
  return map;
}

// Each list in kCefrWordLists is split into words at spaces, tabs and line breaks, and each word
// is tagged with the list's index as its level. A word found in several lists keeps its first,
// lowest level.
const std::unordered_map<std::string_view, int>& cefr_word_levels() {
  static const std::unordered_map<std::string_view, int> map = [] {
    std::unordered_map<std::string_view, int> built;
    for (int level = 0; level < static_cast<int>(kCefrWordLists.size()); ++level) {
      std::string_view list = kCefrWordLists[static_cast<std::size_t>(level)];
      while (!list.empty()) {
        // end is the position of the next separator, or the list's length; a leading or doubled
        // separator gives end 0, which adds nothing and strips one character.
        const auto end = std::min(list.find_first_of(" \t\r\n"), list.size());
        if (end > 0) built.emplace(list.substr(0, end), level);
        list.remove_prefix(std::min(end + 1, list.size()));
      }
    }
    return built;
  }();
  return map;
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool contains_any(std::string_view text, std::span<const std::string_view> marks) {
  return std::ranges::any_of(
      marks, [text](std::string_view mark) { return text.find(mark) != std::string_view::npos; });
}

// A mark in the audio URL wins over the transcription; with no match in either, the region is
// Unspecified.
PhoneticRegion region_of(const Phonetic& phonetic) {
  if (phonetic.audio) {
    const std::string url = lowercase(*phonetic.audio);
    if (contains_any(url, kUsAudioMarks)) return PhoneticRegion::Us;
    if (contains_any(url, kUkAudioMarks)) return PhoneticRegion::Uk;
  }
  if (!phonetic.text) return PhoneticRegion::Unspecified;
  return region_from_transcription(*phonetic.text).value_or(PhoneticRegion::Unspecified);
}

std::string lookup_key(std::string_view word) {
  return lowercase(trim_view(word));
}

// The non-empty trimmed pieces of a comma-separated list.
std::vector<std::string_view> list_pieces(std::string_view list) {
  std::vector<std::string_view> pieces;
  while (true) {
    const auto comma = list.find(',');
    const auto piece = trim_view(list.substr(0, comma));
    if (!piece.empty()) pieces.push_back(piece);
    // Stops after the piece that follows the last comma; an empty list gives no pieces.
    if (comma == std::string_view::npos) return pieces;
    list.remove_prefix(comma + 1);
  }
}

// The Uzbek sense of one row; examples are left to the caller.
UzbekSense sense_of(const OfflineDictionaryRow& row, const DictionaryEntry& entry) {
  UzbekSense sense;
  sense.translation = trim_white_space(row.uzbek);
  const auto pieces = list_pieces(row.type);
  // Only the first listed type names the sense's part of speech, normalised, so "adj, noun" gives
  // adjective.
  if (!pieces.empty()) sense.part_of_speech = normalize_part_of_speech(pieces.front());
  if (!entry.meanings.empty()) {
    // Copies the level that estimate_entry_cefr put on the first meaning; an entry without
    // meanings leaves the sense's defaults.
    sense.cefr = entry.meanings.front().cefr;
    sense.cefr_estimated = entry.meanings.front().cefr_estimated;
  }
  sense.countable = row.countable;
  return sense;
}

constexpr std::size_t kMaxSenseExamples = 5;
constexpr std::size_t kMaxUzbekSenses = 12;

// Up to 5 distinct trimmed examples of the meanings whose part of speech the row's type names.
std::vector<std::string> examples_for(const OfflineDictionaryRow& row,
                                      const DictionaryEntry& entry) {
  std::vector<std::string> examples;
  for (const auto& meaning : entry.meanings) {
    // A meaning with an empty part of speech matches every row, because pos_list_contains answers
    // true for it.
    if (!pos_list_contains(row.type, meaning.part_of_speech)) continue;
    for (const auto& definition : meaning.definitions) {
      // The limit is checked before each definition, so the list stops at exactly
      // kMaxSenseExamples.
      if (examples.size() == kMaxSenseExamples) return examples;
      if (!definition.example) continue;
      std::string example = trim_white_space(*definition.example);
      if (!example.empty() && std::ranges::find(examples, example) == examples.end())
        examples.push_back(std::move(example));
    }
  }
  return examples;
}

std::vector<UzbekSense> offline_senses(const std::vector<OfflineDictionaryRow>& rows,
                                       const DictionaryEntry& entry) {
  std::vector<UzbekSense> senses;
  std::vector<std::string> parts_with_examples;
  for (const auto& row : rows) {
    if (trim_view(row.uzbek).empty()) continue;
    UzbekSense sense = sense_of(row, entry);
    // Examples go only to the first sense of each part of speech, so several rows of one type do
    // not repeat the same examples.
    if (std::ranges::find(parts_with_examples, sense.part_of_speech) == parts_with_examples.end()) {
      parts_with_examples.push_back(sense.part_of_speech);
      sense.examples = examples_for(row, entry);
    }
    senses.push_back(std::move(sense));
  }
  return senses;
}

// Offline senses first, then the community senses the entry held, up to 12 senses in all and
// none whose translation (ignoring case) is already there.
void merge_senses(DictionaryEntry& entry, std::vector<UzbekSense> offline) {
  std::vector<UzbekSense> merged = std::move(offline);
  for (auto& sense : entry.uzbek_senses) {
    // From the senses the entry held, only community ones are kept, and only while fewer than 12
    // are merged; the offline senses come first and are not trimmed here.
    if (!sense.community || merged.size() >= kMaxUzbekSenses) continue;
    const std::string folded = lowercase(sense.translation);
    const bool known = std::ranges::any_of(merged, [&folded](const UzbekSense& kept) {
      return lowercase(kept.translation) == folded;
    });
    if (!known) merged.push_back(std::move(sense));
  }
  entry.uzbek_senses = std::move(merged);
}

void translate_meanings(DictionaryEntry& entry, const std::vector<OfflineDictionaryRow>& rows) {
  for (auto& meaning : entry.meanings) {
    // A meaning that already has a translation keeps it.
    if (meaning.translation) continue;
    std::vector<std::string> texts;
    for (const auto& row : rows) {
      if (!pos_list_contains(row.type, meaning.part_of_speech)) continue;
      std::string text = trim_white_space(row.uzbek);
      // Each Uzbek text is kept once, in row order; matching rows a, b, a give the translation "a,
      // b".
      if (std::ranges::find(texts, text) == texts.end()) texts.push_back(std::move(text));
    }
    if (!texts.empty()) meaning.translation = fmt::format("{}", fmt::join(texts, ", "));
  }
}

// Blank keys and keys longer than kMaxLookupKeyChars characters are never queried.
bool usable_key(std::string_view key) {
  return !key.empty() && char_count(key) <= kMaxLookupKeyChars;
}

// The rows of one key, or none (logged) when the query fails.
std::optional<std::vector<OfflineDictionaryRow>> logged_rows(OfflineDictionary& dictionary,
                                                             const std::string& key) {
  auto rows = query_offline_dictionary(dictionary, key);
  if (rows) return std::move(*rows);
  dictionary_log().warn("offline dictionary lookup failed for {}: {}", key,
                        app_error_message(rows.error()));
  return std::nullopt;
}

// The rows an entry's senses come from. Only the word's own rows may give it a pronunciation:
// a base form or a candidate is another word with another sound (went is not said as go).
struct SenseRows {
  std::vector<OfflineDictionaryRow> rows;
  std::size_t own = 0;  // the first `own` rows are the word's own
};

// The word's own rows, then its base form's (24 in all); when neither has any, the rows of the
// first base-form candidate of the base form (else of the word) that has some. None when a
// query of the word or its base form fails. Beside rows of its own, a form takes only its base's
// verb senses: the base form is the verb it inflects (left is not a holiday, leave's noun).
std::optional<SenseRows> sense_rows(OfflineDictionary& dictionary, const DictionaryEntry& entry) {
  const std::string word = lookup_key(entry.word);
  if (!usable_key(word)) return std::nullopt;
  auto own = logged_rows(dictionary, word);
  if (!own) return std::nullopt;
  SenseRows found{std::move(*own), 0};
  found.own = found.rows.size();
  // The base form that fill_verb_forms set is looked up only when it is usable and differs from
  // the word itself.
  const std::string base = lookup_key(entry.base_form.value_or(""));
  const bool distinct_base = usable_key(base) && base != word;
  if (distinct_base) {
    auto base_rows = logged_rows(dictionary, base);
    if (!base_rows) return std::nullopt;
    for (auto& row : *base_rows) {
      // The combined list stops at kMaxOfflineRows.
      if (found.rows.size() >= kMaxOfflineRows) break;
      // When the word has rows of its own, only base rows that list verb are added; a word without
      // rows takes every base row.
      if (found.own > 0 && !pos_list_contains(row.type, "verb")) continue;
      found.rows.push_back(std::move(row));
    }
  }
  // Once any rows are found, base-form candidates are not tried.
  if (!found.rows.empty()) return found;
  // Candidates are tried in order and a failed query just moves on; own stays 0, so no candidate
  // row can lend its transcription.
  for (const auto& candidate : base_form_candidates(distinct_base ? base : word)) {
    auto rows = query_offline_dictionary(dictionary, candidate);
    if (rows && !rows->empty()) return SenseRows{std::move(*rows), 0};
  }
  // Reached only when no candidate has rows; the caller treats this empty result like none.
  return found;
}

// Maps a requested part of speech to a LIKE pattern on the type column; adjective and adverb fold
// to their short forms, because %adj% matches both adj and adjective. nullopt means no filter.
std::optional<std::string> type_filter(const std::optional<std::string>& pos) {
  if (!pos) return std::nullopt;
  const std::string name = lowercase(trim_view(*pos));
  if (name.empty() || name == "all") return std::nullopt;
  if (name == "adj" || name == "adjective") return "%adj%";
  if (name == "adv" || name == "adverb") return "%adv%";
  return fmt::format("%{}%", name);  // "noun" and "verb" included
}

}  // namespace

std::optional<OpenedDictionary> open_offline_dictionary(const std::filesystem::path& resource_dir) {
  // The file is looked for under resources in the given directory; an empty directory counts as
  // not found.
  const auto path = resource_dir / "resources" / "dictionary_uz.db";
  std::error_code error;
  // The error_code overload keeps exists from throwing; a failed check reads as a missing file.
  if (resource_dir.empty() || !std::filesystem::exists(path, error)) {
    dictionary_log().warn(
        "offline dictionary not found at {} \u2014 Uzbek glosses will come from the network only",
        path.string());
    return std::nullopt;
  }
  auto conn = sqlite::Connection::open(path, sqlite::Connection::kReadOnly);
  if (!conn) return std::nullopt;
  // SQLite's busy timeout is in milliseconds, so readers wait up to two seconds for a lock.
  if (!conn->set_busy_timeout(2000)) return std::nullopt;
  // Counting the rows proves that the table can be read and gives the figure for the ready
  // message.
  auto senses = count_senses(conn->handle());
  if (!senses) {
    dictionary_log().warn("{} is not a usable dictionary ({}); continuing without it",
                          path.string(), senses.error());
    return std::nullopt;
  }
  dictionary_log().info("offline dictionary ready: {} senses in {}", *senses, path.string());
  return OpenedDictionary{std::move(*conn), path};
}

std::span<const IrregularVerb> irregular_verbs() {
  return kIrregularVerbs;
}

const IrregularVerb* irregular_verb_by_base(std::string_view base) {
  const auto found = irregular_verbs_by_base().find(base);
  return found == irregular_verbs_by_base().end() ? nullptr : found->second;
}

const IrregularVerb* irregular_verb_by_form(std::string_view form) {
  const auto found = irregular_verbs_by_form().find(form);
  return found == irregular_verbs_by_form().end() ? nullptr : found->second;
}

// level must be 0 to 5, as guess_cefr_level produces; the index is used unchecked.
std::string_view cefr_text(int level) {
  return kCefrTexts[static_cast<std::size_t>(level)];
}

std::optional<CefrGuess> guess_cefr_level(std::string_view word) {
  const std::string_view trimmed = trim_view(word);
  // Only ASCII letters qualify, so words with spaces, hyphens or other scripts get no guess.
  if (trimmed.empty() || !std::ranges::all_of(trimmed, is_ascii_letter)) return std::nullopt;
  const std::string lower = ascii_lowercase(trimmed);
  // Listed words are found regardless of case and are not marked as estimated.
  if (const auto listed = cefr_word_levels().find(lower); listed != cefr_word_levels().end())
    return CefrGuess{listed->second, false};
  // An unlisted word is estimated only when it is already lower-case and has at least three
  // letters, so capitalised names get no level.
  if (lower != trimmed || trimmed.size() < 3) return std::nullopt;
  const std::size_t length = trimmed.size();
  // The length sets the starting level: 3 to 4 letters give A1, 5 to 6 give A2, 7 to 9 give B1,
  // and more give B2. For example, nation (6, A2) ends in tion and rises to B1, and organizing
  // (10, B2) ends in ing and drops to B1.
  int level = length <= 4 ? 0 : length <= 6 ? 1 : length <= 9 ? kB1 : kB2;
  const auto ends = [&lower](std::string_view suffix) { return lower.ends_with(suffix); };
  if (std::ranges::any_of(kRaisingSuffixes, ends)) level = std::min(level + 1, kC1);
  // Capping runs after raising, so a word that matches both kinds ends at B1 or lower.
  if (std::ranges::any_of(kCappingSuffixes, ends)) level = std::min(level, kB1);
  return CefrGuess{level, true};
}

std::optional<PhoneticRegion> region_from_transcription(std::string_view text) {
  const bool uk = contains_any(text, kUkTranscriptionMarks);
  const bool us = contains_any(text, kUsTranscriptionMarks);
  // Marks of both sides, or of neither side, give no region.
  if (uk && !us) return PhoneticRegion::Uk;
  if (us && !uk) return PhoneticRegion::Us;
  return std::nullopt;
}

void fill_verb_forms(DictionaryEntry& entry) {
  const std::string key = lookup_key(entry.word);
  if (key.empty()) return;
  const auto forms_of = [](const IrregularVerb& verb) {
    return records::VerbForms{std::string(verb.base), std::string(verb.past),
                              std::string(verb.past_participle)};
  };
  // A base match sets only the forms. A past or participle match also sets base_form, replacing
  // any earlier value, so lay is handled as a base and never as lie's past.
  if (const auto* verb = irregular_verb_by_base(key)) {
    entry.verb_forms = forms_of(*verb);
  } else if (const auto* form = irregular_verb_by_form(key)) {
    entry.base_form = std::string(form->base);
    entry.verb_forms = forms_of(*form);
  }
}

void estimate_entry_cefr(DictionaryEntry& entry) {
  // The base form, when set, is graded in place of the word, and a guess overwrites the level of
  // every meaning.
  const auto guess = guess_cefr_level(lookup_key(entry.base_form.value_or(entry.word)));
  if (!guess) return;
  for (auto& meaning : entry.meanings) {
    meaning.cefr = std::string(cefr_text(guess->level));
    meaning.cefr_estimated = guess->estimated;
  }
}

void enrich_entry_locally(DictionaryEntry& entry, OfflineDictionary* dictionary) {
  // The order matters: base_form must be set before the CEFR estimate and the sense lookup read
  // it, and the senses copy the level written just before them.
  for (auto& phonetic : entry.phonetics) phonetic.region = region_of(phonetic);
  fill_verb_forms(entry);
  estimate_entry_cefr(entry);
  fill_uzbek_senses(entry, dictionary);
}

std::string normalize_part_of_speech(std::string_view text) {
  std::string name = lowercase(trim_view(text));
  for (const auto& [short_name, full_name] : kPartOfSpeechNames)
    if (name == short_name) return std::string(full_name);
  return name;
}

bool pos_list_contains(std::string_view list, std::string_view part_of_speech) {
  const std::string wanted = normalize_part_of_speech(part_of_speech);
  // An empty part of speech matches any list.
  if (wanted.empty()) return true;
  return std::ranges::any_of(list_pieces(list), [&wanted](std::string_view piece) {
    return normalize_part_of_speech(piece) == wanted;
  });
}

Result<std::vector<OfflineDictionaryRow>> query_offline_dictionary(OfflineDictionary& dictionary,
                                                                   std::string_view key) {
  auto conn = dictionary.conn.lock();
  // An unavailable connection reads as no rows and not as an error.
  if (!conn) return std::vector<OfflineDictionaryRow>{};
  // CAST(id AS INTEGER) orders ids numerically even when they are stored as text; the limit is
  // kMaxOfflineRows.
  auto rows = (*conn)->query(
      "SELECT english, type, transcript, uzbek, countable FROM dictionary "
      "WHERE lower(english) = ?1 ORDER BY CAST(id AS INTEGER) LIMIT ?2",
      [](const sqlite::Row& row) {
        auto transcript = row.get<std::optional<std::string>>(2);
        return OfflineDictionaryRow{
            row.get<std::optional<std::string>>(0).value_or(""),
            row.get<std::optional<std::string>>(1).value_or(""),
            row.get<std::optional<std::string>>(3).value_or(""),
            non_blank_text(std::move(transcript)),
            non_blank_text(row.get<std::optional<std::string>>(4)),
        };
      },
      key, static_cast<std::int64_t>(kMaxOfflineRows));
  if (!rows) return rows;
  // Rows whose Uzbek text is blank or only a slashed transcription such as /word/ are dropped, so
  // fewer rows than the limit may come back.
  std::erase_if(*rows, [](const OfflineDictionaryRow& row) {
    const auto uzbek = trim_view(row.uzbek);
    return uzbek.empty() || is_slashed_transcription(uzbek);
  });
  return rows;
}

bool is_slashed_transcription(std::string_view text) {
  const auto trimmed = trim_view(text);
  // At least two characters are required, so a lone slash does not count.
  return trimmed.size() >= 2 && trimmed.front() == '/' && trimmed.back() == '/';
}

std::optional<std::string> non_blank_text(std::optional<std::string> text) {
  if (!text || trim_view(*text).empty()) return std::nullopt;
  return text;
}

std::vector<std::string> base_form_candidates(std::string_view key) {
  std::vector<std::string> candidates;
  const auto add = [&](std::string candidate) {
    // Candidates shorter than three characters, equal to the key, or already listed are skipped,
    // which keeps the first occurrence's place.
    if (char_count(candidate) >= 3 && candidate != key &&
        std::ranges::find(candidates, candidate) == candidates.end())
      candidates.push_back(std::move(candidate));
  };
  for (const auto& rule : kSuffixRules) {
    // The key must be longer than the suffix, so a bare suffix such as ing yields nothing.
    if (!key.ends_with(rule.suffix) || key.size() <= rule.suffix.size()) continue;
    const std::string_view stem = key.substr(0, key.size() - rule.suffix.size());
    for (std::size_t i = 0; i < rule.ending_count; ++i)
      add(std::string(stem) + std::string(rule.endings[i]));
    // A doubled final ASCII letter in the stem also yields the stem with one letter removed:
    // stopped gives stop.
    if (stem.size() >= 2 && stem.back() == stem[stem.size() - 2] && is_ascii_letter(stem.back()))
      add(std::string(stem.substr(0, stem.size() - 1)));
  }
  return candidates;
}

void fill_uzbek_senses(DictionaryEntry& entry, OfflineDictionary* dictionary) {
  if (dictionary == nullptr) return;
  const auto found = sense_rows(*dictionary, entry);
  if (!found || found->rows.empty()) return;
  const auto& rows = found->rows;
  // Without a base form, the first row's English spelling becomes the base form when it differs
  // from the word beyond ASCII case, as it does for rows taken from a candidate lookup.
  if (!entry.base_form && ascii_lowercase(rows.front().english) != ascii_lowercase(entry.word))
    entry.base_form = rows.front().english;
  // An offline transcription is added only when the entry has none, and only from the word's own
  // rows.
  const bool has_transcription =
      std::ranges::any_of(entry.phonetics, [](const Phonetic& p) { return p.text.has_value(); });
  const auto own_rows = std::span(rows).first(found->own);
  const auto with_transcript = std::ranges::find_if(
      own_rows, [](const OfflineDictionaryRow& row) { return row.transcript.has_value(); });
  if (!has_transcription && with_transcript != own_rows.end()) {
    const std::string& text = *with_transcript->transcript;
    entry.phonetic = text;
    entry.phonetics.push_back(
        {text, std::nullopt,
         region_from_transcription(text).value_or(PhoneticRegion::Unspecified)});
  }
  // Senses are merged before the meanings are translated, and both read the same rows.
  merge_senses(entry, offline_senses(rows, entry));
  translate_meanings(entry, rows);
}

records::Json to_json(const DictionarySuggestion& suggestion) {
  records::Json out = records::Json::object();
  out["word"] = suggestion.word;
  out["partOfSpeech"] = suggestion.part_of_speech;
  out["ipa"] = json::or_null(suggestion.ipa);
  out["uzbek"] = suggestion.uzbek;
  out["cefr"] = json::or_null(suggestion.cefr);
  return out;
}

std::vector<DictionarySuggestion> suggest_words(OfflineDictionary& dictionary,
                                                std::string_view prefix,
                                                const std::optional<std::string>& pos,
                                                std::size_t limit) {
  const std::string key = lowercase(trim_view(prefix));
  // Blank or overlong prefixes and an unavailable connection give an empty list; failures below
  // are logged and also give an empty list, never an error.
  if (key.empty() || char_count(key) > kMaxLookupKeyChars) return {};
  auto conn = dictionary.conn.lock();
  if (!conn) return {};
  const auto filter = type_filter(pos);
  const std::string_view sql = filter ? kSuggestByTypeSql : kSuggestSql;
  // Preparing first lets a bad statement be reported apart from a failed run.
  if (auto prepared = (*conn)->prepare_cached(sql); !prepared) {
    dictionary_log().warn("prepare suggest failed for {}: {}", key,
                          app_error_message(prepared.error()));
    return {};
  }
  const auto read = [](const sqlite::Row& row) {
    return OfflineDictionaryRow{row.get<std::optional<std::string>>(0).value_or(""),
                                row.get<std::optional<std::string>>(1).value_or(""),
                                row.get<std::optional<std::string>>(3).value_or(""),
                                non_blank_text(row.get<std::optional<std::string>>(2)),
                                std::nullopt};
  };
  const auto count = static_cast<std::int64_t>(limit);
  const std::string starts = fmt::format("{}%", key);
  const std::string inside = fmt::format("%{}%", key);
  // Arguments follow the placeholders: key, key%, %key%, then the type pattern when filtering,
  // then the limit.
  auto rows = filter ? (*conn)->query(sql, read, key, starts, inside, *filter, count)
                     : (*conn)->query(sql, read, key, starts, inside, count);
  if (!rows) {
    dictionary_log().warn("suggest query failed for {}: {}", key, app_error_message(rows.error()));
    return {};
  }
  std::vector<DictionarySuggestion> suggestions;
  for (auto& row : *rows) {
    const auto uzbek = trim_view(row.uzbek);
    // Rows without English or without a usable Uzbek text are skipped after the limit was applied,
    // so fewer than limit suggestions may come back.
    if (row.english.empty() || uzbek.empty() || is_slashed_transcription(uzbek)) continue;
    // The CEFR text is guessed from the English word alone and stays null when no guess is
    // possible.
    const auto level = guess_cefr_level(row.english);
    suggestions.push_back(
        {row.english, normalize_part_of_speech(row.type), std::move(row.transcript),
         std::string(uzbek),
         level ? std::optional<std::string>(cefr_text(level->level)) : std::nullopt});
  }
  return suggestions;
}

}  // namespace tessavol::db
