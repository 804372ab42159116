// The application's own commands that this interface calls, one typed function each.
import { invoke } from "./client";
import type {
  AuthStatus,
  AuthUser,
  BackupImportMode,
  BackupImportSummary,
  BackupInspection,
  BackupWriteSummary,
  BulkMembershipResult,
  ContributionResult,
  DailyWords,
  DictionarySuggestion,
  LookupCount,
  LookupResult,
  Note,
  NoteCreate,
  NoteExportResult,
  NoteListQuery,
  NotePatch,
  NoteSaveResult,
  NoteSummary,
  PartnerTicket,
  ReadingText,
  ReviewGradeResult,
  ReviewOutcome,
  ReviewSession,
  ReviewSessionOptions,
  ReviewSubmitInput,
  ReviewSubmitResult,
  SearchResults,
  Settings,
  SettingsPatch,
  SpeakingSession,
  SpeakingSessionDetail,
  SpeakingTurnResult,
  StatsDashboard,
  StorageInfo,
  Tag,
  TranslationResult,
  UpdateInfo,
  VocabularyFilter,
  VocabularyFolder,
  VocabularyGroup,
  VocabularyInput,
  VocabularyItem,
  VocabularyPage,
  VocabularyPatch,
} from "./types";

export const notes = {
  create: (input: NoteCreate) => invoke<Note>("notes_create", { input }),
  get: (id: string) => invoke<Note>("notes_get", { id }),
  list: (query: NoteListQuery) => invoke<NoteSummary[]>("notes_list", { query }),
  update: (id: string, patch: NotePatch) => invoke<Note>("notes_update", { id, patch }),
  save: (id: string, patch: NotePatch, day: string) =>
    invoke<NoteSaveResult>("notes_save", { id, patch, day }),
  remove: (id: string) => invoke<null>("notes_delete", { id }),
  duplicate: (id: string) => invoke<Note>("notes_duplicate", { id }),
  setAudioPath: (id: string, path: string | null) =>
    invoke<Note>("notes_set_audio_path", { id, path }),
  exportFile: (id: string, path: string) =>
    invoke<NoteExportResult>("notes_export_file", { id, path }),
  importFile: (path: string) => invoke<Note>("notes_import_file", { path }),
};

export const reading = {
  openText: (path: string) => invoke<ReadingText>("reading_open_text", { path }),
};

export const media = {
  register: (path: string) => invoke<string>("media_register", { path }),
};

export const vocabulary = {
  save: (input: VocabularyInput) => invoke<VocabularyItem>("vocabulary_save", { input }),
  get: (id: string) => invoke<VocabularyItem>("vocabulary_get", { id }),
  findByWord: (word: string) => invoke<VocabularyItem | null>("vocabulary_find_by_word", { word }),
  page: (filter: VocabularyFilter) => invoke<VocabularyPage>("vocabulary_page", { filter }),
  update: (id: string, patch: VocabularyPatch) => invoke<VocabularyItem>("vocabulary_update", { id, patch }),
  setFavorite: (id: string, value: boolean) => invoke<VocabularyItem>("vocabulary_set_favorite", { id, value }),
  remove: (id: string) => invoke<null>("vocabulary_delete", { id }),
  removeMany: (ids: string[]) => invoke<number>("vocabulary_delete_many", { ids }),
};

/** Tags are listed here; they are created by naming them on a word. */
export const tags = {
  list: () => invoke<Tag[]>("tags_list"),
};

export const groups = {
  list: () => invoke<VocabularyGroup[]>("groups_list"),
  create: (name: string) => invoke<VocabularyGroup>("groups_create", { name }),
  rename: (id: string, name: string) => invoke<VocabularyGroup>("groups_update", { id, name }),
  remove: (id: string) => invoke<null>("groups_delete", { id }),
  addWords: (groupId: string, wordIds: string[]) =>
    invoke<BulkMembershipResult>("groups_add_words", { groupId, wordIds }),
  removeWords: (groupId: string, wordIds: string[]) =>
    invoke<BulkMembershipResult>("groups_remove_words", { groupId, wordIds }),
  moveWords: (fromGroupId: string, toGroupId: string, wordIds: string[]) =>
    invoke<BulkMembershipResult>("groups_move_words", { fromGroupId, toGroupId, wordIds }),
  setFolder: (id: string, folderId: string | null) =>
    invoke<VocabularyGroup>("groups_set_folder", { id, folderId }),
};

export const folders = {
  list: () => invoke<VocabularyFolder[]>("folders_list"),
  create: (name: string) => invoke<VocabularyFolder>("folders_create", { name }),
  rename: (id: string, name: string) => invoke<VocabularyFolder>("folders_update", { id, name }),
  remove: (id: string) => invoke<null>("folders_delete", { id }),
};

export const dictionary = {
  lookup: (word: string, forceRefresh = false, recordHistory = true) =>
    invoke<LookupResult>("dictionary_lookup", { word, forceRefresh, recordHistory }),
  suggest: (prefix: string, limit: number) => invoke<DictionarySuggestion[]>("dictionary_suggest", { prefix, limit }),
  recent: (limit: number) => invoke<string[]>("dictionary_recent", { limit }),
  topSearched: (limit: number) => invoke<LookupCount[]>("dictionary_top_searched", { limit }),
  clearHistory: () => invoke<null>("dictionary_clear_history"),
};

export const translation = {
  translate: (text: string, targetLang: string | null, forceRefresh = false) =>
    invoke<TranslationResult>("translation_translate", { text, targetLang, forceRefresh }),
};

export const review = {
  session: (options: ReviewSessionOptions) => invoke<ReviewSession>("review_session", { options }),
  dueCount: () => invoke<number>("review_due_count"),
  submit: (input: ReviewSubmitInput) => invoke<ReviewSubmitResult>("review_submit", { input }),
  grade: (id: string, outcome: ReviewOutcome) => invoke<ReviewGradeResult>("review_grade", { id, outcome }),
  reset: (id: string) => invoke<VocabularyItem>("review_reset", { id }),
};

export const search = {
  global: (query: string, limit?: number) =>
    invoke<SearchResults>("search_global", { query, limit: limit ?? null }),
};

export const stats = {
  dashboard: (days: string[]) => invoke<StatsDashboard>("stats_dashboard", { days }),
  daily: (days: string[]) => invoke<DailyWords[]>("stats_daily", { days }),
};

export const settings = {
  get: () => invoke<Settings>("settings_get"),
  update: (patch: SettingsPatch) => invoke<Settings>("settings_update", { patch }),
  reset: () => invoke<Settings>("settings_reset"),
  storageInfo: () => invoke<StorageInfo>("settings_storage_info"),
  clearCache: () => invoke<StorageInfo>("settings_clear_cache"),
};

export const updates = {
  check: () => invoke<UpdateInfo>("check_for_update"),
};

export const speaking = {
  start: (mode: string, scenarioId: string | null) =>
    invoke<SpeakingSession>("speaking_start_session", { mode, scenarioId }),
  send: (sessionId: string, userText: string, audioBase64: string | null, mimeType: string | null) =>
    invoke<SpeakingTurnResult>("speaking_send_message", { sessionId, userText, audioBase64, mimeType }),
  end: (sessionId: string) => invoke<SpeakingSessionDetail>("speaking_end_session", { sessionId }),
  transcribe: (audioBase64: string, mimeType: string) =>
    invoke<string>("speaking_transcribe_audio", { audioBase64, mimeType }),
  list: (limit?: number) => invoke<SpeakingSession[]>("speaking_list_sessions", { limit: limit ?? null }),
  get: (sessionId: string) => invoke<SpeakingSessionDetail>("speaking_get_session", { sessionId }),
  remove: (sessionId: string) => invoke<null>("speaking_delete_session", { sessionId }),
  rename: (sessionId: string, title: string) => invoke<null>("speaking_rename_session", { sessionId, title }),
  markSuggestionAdded: (suggestionId: number) =>
    invoke<null>("speaking_mark_suggestion_added", { suggestionId }),
};

export const auth = {
  register: (email: string, password: string, displayName: string | null) =>
    invoke<AuthUser>("auth_register", { email, password, displayName }),
  login: (email: string, password: string) => invoke<AuthUser>("auth_login", { email, password }),
  google: () => invoke<AuthUser>("auth_google"),
  status: () => invoke<AuthStatus>("auth_status"),
  logout: () => invoke<null>("auth_logout"),
};

export const partner = {
  ticket: () => invoke<PartnerTicket>("partner_ws_ticket"),
};

export const community = {
  contribute: () => invoke<ContributionResult>("community_contribute"),
};

export const backup = {
  exportTo: (path: string) => invoke<BackupWriteSummary>("backup_export", { path }),
  inspect: (path: string) => invoke<BackupInspection>("backup_inspect", { path }),
  importFrom: (path: string, mode: BackupImportMode) => invoke<BackupImportSummary>("backup_import", { path, mode }),
  databaseCopy: (path: string) => invoke<BackupWriteSummary>("backup_database_copy", { path }),
};
