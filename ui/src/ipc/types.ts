// Records exchanged with the native side, in the shapes of its JSON answers.

export interface Note {
  id: string;
  title: string;
  contentHtml: string;
  contentText: string;
  wordCount: number;
  charCount: number;
  isFavorite: boolean;
  isListening: boolean;
  audioPath: string | null;
  createdAt: number;
  updatedAt: number;
}

export interface NoteSummary {
  id: string;
  title: string;
  excerpt: string;
  wordCount: number;
  isFavorite: boolean;
  isListening: boolean;
  createdAt: number;
  updatedAt: number;
}

export type NoteSort = "recentlyModified" | "recentlyCreated" | "title";

export interface NoteListQuery {
  query?: string;
  sort?: NoteSort;
  favoritesOnly?: boolean;
  listeningOnly?: boolean;
  limit?: number;
}

export interface NoteCreate {
  title?: string;
  contentHtml?: string;
  contentText?: string;
  isListening?: boolean;
}

export interface NotePatch {
  title?: string;
  contentHtml?: string;
  contentText?: string;
  isFavorite?: boolean;
  isListening?: boolean;
}

export interface NoteSaveResult {
  note: Note;
  wordsToday: number;
  wordsAdded: number;
}

export interface NoteExportResult {
  path: string;
  format: "markdown" | "txt";
  bytes: number;
}

export interface ReadingText {
  title: string;
  body: string;
}

export type VocabularyStatus = "new" | "learning" | "difficult" | "learned";

export interface Tag {
  id: string;
  name: string;
  color: string;
  isSystem: boolean;
  createdAt: number;
  usageCount: number;
}

export interface VerbForms {
  base: string;
  past: string;
  pastParticiple: string;
}

export interface Sense {
  partOfSpeech: string | null;
  definition: string;
  translation: string | null;
  example: string | null;
  synonyms: string[];
  antonyms: string[];
  cefr: string | null;
}

export interface VocabularyGroupSummary {
  id: string;
  name: string;
}

export interface VocabularyItem {
  id: string;
  word: string;
  translation: string | null;
  definition: string | null;
  partOfSpeech: string | null;
  example: string | null;
  pronunciation: string | null;
  audioUrl: string | null;
  ukPronunciation: string | null;
  usPronunciation: string | null;
  ukAudioUrl: string | null;
  usAudioUrl: string | null;
  verbForms: VerbForms | null;
  senses: Sense[];
  contextSentence: string | null;
  personalNote: string | null;
  sourceNoteId: string | null;
  sourceNoteTitle: string | null;
  status: VocabularyStatus;
  isFavorite: boolean;
  reviewEase: number | null;
  reviewIntervalDays: number;
  reviewRepetitions: number;
  dueAt: number | null;
  lastReviewedAt: number | null;
  recognitionEvidence: number;
  recallEvidence: number;
  productionEvidence: number;
  reviewLapses: number;
  createdAt: number;
  updatedAt: number;
  tags: Tag[];
  groups: VocabularyGroupSummary[];
}

/** A word as the learner saves it. Without `noGroup` the native side also files it into the
 *  remembered active group when the settings ask for that. */
export interface VocabularyInput {
  word: string;
  translation?: string;
  definition?: string;
  partOfSpeech?: string;
  example?: string;
  pronunciation?: string;
  audioUrl?: string;
  ukPronunciation?: string;
  usPronunciation?: string;
  ukAudioUrl?: string;
  usAudioUrl?: string;
  verbForms?: VerbForms;
  senses?: Sense[];
  contextSentence?: string;
  personalNote?: string;
  sourceNoteId?: string;
  status?: VocabularyStatus;
  tags?: string[];
  groupIds?: string[];
  noGroup?: boolean;
}

/** A change to a stored word: a given field replaces the stored one (an empty text clears it). */
export interface VocabularyPatch {
  word?: string;
  translation?: string;
  definition?: string;
  partOfSpeech?: string;
  example?: string;
  verbForms?: VerbForms;
  contextSentence?: string;
  personalNote?: string;
  status?: VocabularyStatus;
  isFavorite?: boolean;
  senses?: Sense[];
  tags?: string[];
  groupIds?: string[];
}

export type VocabularySort = "recentlyAdded" | "alphabetical" | "recentlyUpdated" | "dueSoonest";

export interface VocabularyFilter {
  query?: string;
  status?: VocabularyStatus;
  favoritesOnly?: boolean;
  tagIds?: string[];
  sourceNoteId?: string;
  dueOnly?: boolean;
  studyReady?: boolean;
  groupId?: string;
  ungroupedOnly?: boolean;
  sort?: VocabularySort;
  limit?: number;
  offset?: number;
}

export interface VocabularyPage {
  items: VocabularyItem[];
  total: number;
  limit: number;
  offset: number;
}

export interface GroupStats {
  wordCount: number;
  dueCount: number;
  weakCount: number;
  strongCount: number;
}

export interface VocabularyGroup {
  id: string;
  name: string;
  folderId: string | null;
  createdAt: number;
  updatedAt: number;
  stats: GroupStats;
}

export interface VocabularyFolder {
  id: string;
  name: string;
  createdAt: number;
  updatedAt: number;
  groupCount: number;
  wordCount: number;
}

export interface BulkMembershipResult {
  requested: number;
  affected: number;
}

export type MatchField =
  | "title"
  | "content"
  | "word"
  | "translation"
  | "definition"
  | "example"
  | "personalNote"
  | "tag";

export interface NoteSearchHit {
  id: string;
  title: string;
  snippet: string;
  matchField: MatchField;
  isListening: boolean;
  updatedAt: number;
}

export interface VocabularySearchHit {
  id: string;
  word: string;
  translation: string | null;
  snippet: string;
  matchField: MatchField;
}

export interface SearchResults {
  query: string;
  notes: NoteSearchHit[];
  vocabulary: VocabularySearchHit[];
  tags: Tag[];
  truncated: boolean;
}

export interface DailyWords {
  day: string;
  words: number;
}

export interface StatsDashboard {
  totalNotes: number;
  totalWords: number;
  totalCharacters: number;
  vocabularyTotal: number;
  vocabularyNew: number;
  vocabularyLearning: number;
  vocabularyDifficult: number;
  vocabularyLearned: number;
  vocabularyFavorites: number;
  dueForReview: number;
  wordsWrittenToday: number;
  activeDaysThisWeek: number;
  recentNotes: NoteSummary[];
  recentVocabulary: VocabularyItem[];
  recentLookups: string[];
}

export interface Settings {
  theme: "light" | "dark" | "system";
  uiLanguage: "en" | "uz";
  editorFontSize: number;
  editorFontFamily: "sans" | "serif" | "mono";
  editorWidth: "narrow" | "comfortable" | "wide" | "full";
  editorLineHeight: number;
  spellcheckEnabled: boolean;
  lookupOnDoubleClick: boolean;
  autosaveIntervalMs: number;
  dictionaryProvider: "freeDictionary" | "wiktionary";
  translationProvider: "myMemory" | "googleWeb";
  translationTargetLang: string;
  autoTranslateOnDefine: boolean;
  showEditorStats: boolean;
  reduceMotion: boolean;
  cacheTtlDays: number;
  requestTimeoutMs: number;
  translationContactEmail: string;
  learnerCefrLevel: "A1" | "A2" | "B1" | "B2" | "C1" | "C2";
  reviewSessionSize: number;
  rememberVocabularyGroup: boolean;
  activeVocabularyGroupId: string | null;
  contributeVocabulary: boolean;
  geminiApiKey: string | null;
  learnerName: string | null;
  learnerAge: number | null;
  learnerInterests: string | null;
  learnerGoal: string | null;
}

export type SettingsPatch = { [K in keyof Settings]?: Exclude<Settings[K], null> };

export interface StorageInfo {
  appVersion: string;
  databasePath: string;
  databaseBytes: number;
  dictionaryCacheEntries: number;
  translationCacheEntries: number;
}

export interface UpdateInfo {
  updateAvailable: boolean;
  mandatory: boolean;
  currentVersion: string;
  latestVersion: string;
  url: string;
  notes: string;
}

export type PhoneticRegion = "uk" | "us" | "unspecified";
export type DictionaryProvider = "freeDictionary" | "wiktionary" | "offline";

export interface Phonetic {
  text: string | null;
  audio: string | null;
  region: PhoneticRegion;
}

export interface Definition {
  definition: string;
  example: string | null;
  synonyms: string[];
  antonyms: string[];
}

export interface Meaning {
  partOfSpeech: string;
  definitions: Definition[];
  synonyms: string[];
  antonyms: string[];
  cefr: string | null;
  cefrEstimated: boolean;
  translation: string | null;
}

export interface UzbekSense {
  partOfSpeech: string;
  translation: string;
  cefr: string | null;
  cefrEstimated: boolean;
  countable: string | null;
  examples: string[];
  community: boolean;
  contributors: number | null;
}

export interface DictionaryEntry {
  word: string;
  phonetic: string | null;
  phonetics: Phonetic[];
  meanings: Meaning[];
  uzbekSenses: UzbekSense[];
  verbForms: VerbForms | null;
  baseForm: string | null;
  sourceUrls: string[];
  license: string | null;
  attribution: string | null;
}

export interface LookupResult {
  entry: DictionaryEntry;
  provider: DictionaryProvider;
  fromCache: boolean;
  stale: boolean;
  fetchedAt: number;
}

export interface DictionarySuggestion {
  word: string;
  partOfSpeech: string;
  ipa: string | null;
  uzbek: string;
  cefr: string | null;
}

export interface LookupCount {
  word: string;
  count: number;
}

export interface TranslationResult {
  sourceText: string;
  translatedText: string;
  sourceLang: string;
  targetLang: string;
  provider: "googleWeb" | "myMemory";
  fromCache: boolean;
  stale: boolean;
  matchQuality: number | null;
  fetchedAt: number;
}

export type ReviewMode = "scheduled" | "practice";

export type ReviewScope =
  | { kind: "allDue" }
  | { kind: "new" }
  | { kind: "weak" }
  | { kind: "group"; groupId: string }
  | { kind: "selected"; wordIds: string[] };

export interface ReviewSessionOptions {
  mode?: ReviewMode;
  scope?: ReviewScope;
  limit?: number;
  dayStart?: number;
  wordIds?: string[];
}

export type ExerciseType =
  | "recognition"
  | "activeRecall"
  | "fillBlank"
  | "translation"
  | "sentenceProduction"
  | "contextualUsage"
  | "conversationUsage";

export interface ReviewChoice {
  id: string;
  text: string;
}

export interface ReviewExercise {
  wordId: string;
  exerciseType: ExerciseType;
  prompt: string;
  choices: ReviewChoice[];
  answerPlaceholder: string | null;
  hint: string | null;
  guided: boolean;
}

export interface ReviewCard {
  item: VocabularyItem;
  exercise: ReviewExercise;
}

export interface ReviewSession {
  mode: ReviewMode;
  scope: ReviewScope;
  scopeLabel: string | null;
  items: VocabularyItem[];
  cards: ReviewCard[];
  dueTotal: number;
  reviewedToday: number;
  /** Whether the answer-review endpoint is set up to check the cards the fixed rules cannot. */
  aiReview: boolean;
}

export type Evaluation = "correct" | "acceptable" | "minorIssue" | "incorrect";
export type ReviewOutcome = "learned" | "again" | "difficult";

export interface ReviewSubmitInput {
  attemptId: string;
  wordId: string;
  mode: ReviewMode;
  exerciseType: ExerciseType;
  answer: string;
  hintUsed: boolean;
  guided: boolean;
}

export interface ReviewSubmitResult {
  attemptId: string;
  item: VocabularyItem;
  evaluation: Evaluation;
  feedback: string;
  correctAnswer: string | null;
  nextDueAt: number | null;
  intervalDays: number;
  evidenceChanged: boolean;
  requeue: boolean;
  retryExercise: ReviewExercise | null;
}

export interface ReviewGradeResult {
  item: VocabularyItem;
  nextDueAt: number;
  intervalDays: number;
}

export type SpeakingMode = "conversation" | "part1" | "part2" | "part3" | "shadowing";

export interface SpeakingSession {
  id: string;
  mode: string;
  scenarioId: string | null;
  startedAt: number;
  endedAt: number | null;
  fluencyScore: number | null;
  vocabularyScore: number | null;
  grammarScore: number | null;
  pronunciationScore: number | null;
  overallScore: number | null;
  cefrLevel: string | null;
  summary: string | null;
  strengths: string | null;
  improvements: string | null;
  title: string | null;
}

export interface SpeakingMessage {
  id: number;
  sessionId: string;
  role: string;
  content: string;
  audioPath: string | null;
  createdAt: number;
}

export interface SpeakingError {
  id: number;
  sessionId: string;
  messageId: number | null;
  errorText: string;
  correction: string;
  explanationUz: string | null;
  errorType: string;
  createdAt: number;
}

export interface SpeakingSuggestion {
  id: number;
  word: string;
  reasonUz: string | null;
  example: string | null;
  cefr: string | null;
  added: boolean;
}

export interface SpeakingSessionDetail extends SpeakingSession {
  messages: SpeakingMessage[];
  errors: SpeakingError[];
  suggestions: SpeakingSuggestion[];
}

export interface SpeakingTurnError {
  errorText: string;
  correction: string;
  explanationUz: string | null;
  errorType: string;
}

export interface SpeakingTurnResult {
  response: string;
  errors: SpeakingTurnError[];
  userMessageId: number;
  aiMessageId: number;
  scores: null;
}

export interface AuthUser {
  id: string;
  email: string;
  displayName: string;
}

export interface AuthStatus {
  authenticated: boolean;
  user: AuthUser | null;
}

export interface PartnerTicket {
  url: string;
}

export interface ContributionResult {
  uploaded: number;
  accepted: number;
  duplicates: number;
}

export interface BackupWriteSummary {
  path: string;
  notes: number;
  vocabulary: number;
  tags: number;
  bytes: number;
}

export interface BackupInspection {
  path: string;
  appVersion: string;
  exportedAt: number;
  notes: number;
  vocabulary: number;
  tags: number;
  groups: number;
  groupMemberships: number;
  reviewEntries: number;
  hasSettings: boolean;
  bytes: number;
}

export type BackupImportMode = "merge" | "replace";

export interface BackupImportSummary {
  mode: BackupImportMode;
  notesImported: number;
  notesSkipped: number;
  vocabularyImported: number;
  vocabularySkipped: number;
  tagsImported: number;
  foldersImported: number;
  groupsImported: number;
  groupMembershipsImported: number;
  reviewEntriesImported: number;
  settingsRestored: boolean;
  warnings: string[];
}
