// The application's own commands that this interface calls, one typed function each.
import { invoke } from "./client";
import type {
  DailyWords,
  Note,
  NoteCreate,
  NoteExportResult,
  NoteListQuery,
  NotePatch,
  NoteSaveResult,
  NoteSummary,
  ReadingText,
  SearchResults,
  Settings,
  SettingsPatch,
  StatsDashboard,
  StorageInfo,
  UpdateInfo,
  VocabularyInput,
  VocabularyItem,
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
};

export const reading = {
  openText: (path: string) => invoke<ReadingText>("reading_open_text", { path }),
};

export const media = {
  register: (path: string) => invoke<string>("media_register", { path }),
};

export const vocabulary = {
  save: (input: VocabularyInput) => invoke<VocabularyItem>("vocabulary_save", { input }),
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
