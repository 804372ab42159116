// A failed command in the interface language. The native side answers English texts that are
// stored and compared as they are; the page shows its own text for what it recognises: the
// well-known fixed sentences, the subject of a "could not be found", and otherwise the error code,
// with the native text kept as a detail only where the code alone says too little. A refusal the
// page does not know says which part of the workspace refused, from the command's name.
import { CommandFailure, failureOf, type ErrorCode, type IpcError } from "../ipc/failure";
import { currentLanguage, translate, type Language, type MessageKey } from "./index";

/** The native texts of an AI answer review that is not set up, or not set up rightly. The native
 *  side marks them transient like any unavailable service, but asking again can't help. */
const AI_REVIEW_NOT_SET_UP: Record<string, MessageKey> = {
  "Service is temporarily unavailable: AI review is not configured. This word can still use local review exercises.":
    "error.aiReviewOff",
  "Service is temporarily unavailable: the AI review endpoint must be a valid HTTPS address": "error.aiReviewMisconfigured",
  "Service is temporarily unavailable: the AI review model is not configured correctly": "error.aiReviewMisconfigured",
};

const FIXED_TEXTS: Record<string, MessageKey> = {
  "Add a Gemini API key in Settings to practise with the AI teacher.": "error.needAiKey",
  "Gemini rejected that API key. Check it in Settings.": "error.aiKeyRejected",
  "You are not signed in.": "error.notSignedIn",
  "Your session has expired. Please sign in again.": "error.sessionExpired",
  "Email or password is incorrect.": "error.wrongPassword",
  "Check your email and password, then try again.": "error.checkCredentials",
  "Enter a valid email address.": "error.emailInvalid",
  "Enter your password.": "error.passwordMissing",
  "Your password must be at least 8 characters.": "error.passwordShort",
  "That password is too long.": "error.passwordLong",
  "Google sign-in isn't set up on this computer yet.": "error.googleNotSetUp",
  "Google sign-in timed out. Please try again.": "error.googleTimedOut",
  "Google sign-in could not be verified. Please try again.": "error.googleFailed",
  "Google sign-in could not be completed. Please try again.": "error.googleFailed",
  "You already have that word in your vocabulary.": "error.wordSaved",
  "Select a word to save first.": "error.selectWordToSave",
  "That selection is too long to save as a vocabulary entry.": "error.selectionLongToSave",
  "That selection has no letters to save.": "error.selectionNoLetters",
  "That text is too long to save.": "error.textLong",
  "That verb is too long to save.": "error.verbLong",
  "A definition in this entry is too long to store.": "error.definitionLong",
  "A tag needs a name.": "error.tagNameMissing",
  "That tag name is too long.": "error.tagNameLong",
  "A tag with that name already exists.": "error.tagNameTaken",
  "Built-in tags cannot be deleted.": "error.builtInTag",
  "A vocabulary group needs a name.": "error.groupNameMissing",
  "That vocabulary group name is too long.": "error.groupNameLong",
  "A folder needs a name.": "error.folderNameMissing",
  "That folder name is too long.": "error.folderNameLong",
  "Choose a vocabulary group first.": "error.chooseGroup",
  "Too many words were selected at once.": "error.tooManyWords",
  "Note title is too long.": "error.noteTitleLong",
  "This note is too large to save. Try splitting it into two notes.": "error.noteLarge",
  "Select a word to look it up.": "error.selectWordToLookUp",
  "That selection is too long to look up. Try selecting a single word.": "error.selectionLongToLookUp",
  "Numbers and punctuation cannot be looked up.": "error.notAWord",
  "Select some text to translate.": "error.selectTextToTranslate",
  "That selection is too long to translate. Choose up to 500 characters.": "error.selectionLongToTranslate",
  "That translation language is not supported.": "error.languageUnsupported",
  "Type an answer before checking it.": "error.answerMissing",
  "That review answer is too long.": "error.answerLong",
  "Select at least one word to review.": "error.selectWordsToReview",
  "A review session must contain 5, 10, 15 or 20 words.": "error.reviewSize",
  "Say something for the teacher to answer.": "error.turnMissing",
  "That turn is too long for the teacher to answer at once. Try a shorter one.": "error.turnLong",
  "There is nothing to assess yet — have a turn with the teacher first.": "error.nothingToAssess",
  "The recording was empty.": "error.recordingEmpty",
  "The recording could not be decoded.": "error.recordingUnreadable",
  "That recording is too large to save.": "error.recordingLarge",
  "That file is too large to open for reading.": "error.fileLarge",
  "Choose where to save the file.": "error.chooseFile",
  "That is a folder. Choose a file name as well.": "error.folderChosen",
  "That is the open notebook's own database file. Choose another name for the copy.": "error.ownDatabase",
  "That notebook is too large to back up in one file.": "error.notebookLarge",
  ...AI_REVIEW_NOT_SET_UP,
  "Unexpected response from provider: the AI teacher could not answer that. Try saying it another way.":
    "error.aiCannotAnswer",
  "Unexpected response from provider: the AI teacher's answer was cut short. Try a shorter turn.": "error.aiCutShort",
  "Unexpected response from provider: the AI teacher sent an empty answer. Please try again.": "error.aiNoAnswer",
  "Unexpected response from provider: the AI teacher did not answer. Please try again.": "error.aiNoAnswer",
  "Backup file is not valid: That file is too large to be a Tessavol backup.": "error.backupLarge",
  "Backup file is not valid: That file could not be read as a Tessavol backup. It may be from another program, or damaged.":
    "error.backupUnreadable",
  "Backup file is not valid: That file is not a Tessavol backup.": "error.notABackup",
  "Backup file is not valid: That backup is too large to import.": "error.backupLarge",
};

/** The subjects of "… could not be found" the native side names. */
const SUBJECTS: Record<string, MessageKey> = {
  "That word": "error.subject.word",
  "A selected vocabulary word": "error.subject.word",
  "That note": "error.subject.note",
  "That tag": "error.subject.tag",
  "That vocabulary group": "error.subject.group",
  "That vocabulary folder": "error.subject.folder",
  "That speaking session": "error.subject.session",
  "That practice session": "error.subject.session",
  "That practice suggestion": "error.subject.suggestion",
  "The record": "error.subject.record",
};

/** The text of each code and, where the native text follows as a detail, the fixed lead of the
 *  native message that comes before it. */
const CODES: Record<ErrorCode, { key: MessageKey; lead?: string }> = {
  DATABASE: { key: "error.database", lead: "Could not read or write local data: " },
  NOT_FOUND: { key: "error.notFound" },
  VALIDATION: { key: "error.validation" },
  DUPLICATE: { key: "error.duplicate" },
  OFFLINE: { key: "error.offline" },
  PROVIDER_UNAVAILABLE: { key: "error.providerUnavailable" },
  NO_RESULT: { key: "error.noResult", lead: "No result for " },
  BAD_RESPONSE: { key: "error.badResponse" },
  QUOTA: { key: "error.quota" },
  IO: { key: "error.io", lead: "File operation failed: " },
  INVALID_BACKUP: { key: "error.invalidBackup", lead: "Backup file is not valid: " },
  INTERNAL: { key: "error.internal", lead: "Something went wrong: " },
};

/** The online service a command reaches, named in the texts of the codes its failures come with: a
 *  failed Check is about the answer-checking service, not the learner's connection as a whole. */
const SERVICE_TEXTS: Record<string, Partial<Record<ErrorCode, MessageKey>>> = {
  review_submit: {
    OFFLINE: "error.answerCheck.offline",
    PROVIDER_UNAVAILABLE: "error.answerCheck.unavailable",
    QUOTA: "error.answerCheck.busy",
    BAD_RESPONSE: "error.answerCheck.unreadable",
  },
};

function serviceText(failure: Failure): MessageKey | undefined {
  const { command, code } = failure;
  return command !== undefined && Object.hasOwn(SERVICE_TEXTS, command) ? SERVICE_TEXTS[command][code] : undefined;
}

/** The part of the workspace each command belongs to, by the start of its name. */
const AREAS: [prefix: string, key: MessageKey][] = [
  ["notes_", "error.area.note"],
  ["vocabulary_", "error.area.word"],
  ["groups_", "error.area.group"],
  ["folders_", "error.area.folder"],
  ["tags_", "error.area.tag"],
  ["speaking_", "error.area.speaking"],
  ["partner_", "error.area.speaking"],
  ["review_", "error.area.review"],
  ["settings_", "error.area.settings"],
  ["backup_", "error.area.backup"],
  ["auth_", "error.area.account"],
  ["community_", "error.area.account"],
  ["dictionary_", "error.area.dictionary"],
  ["translation_", "error.area.translation"],
  ["reading_", "error.area.file"],
  ["media_", "error.area.file"],
  ["plugin:dialog|", "error.area.file"],
];

function area(command: string | undefined): MessageKey {
  return AREAS.find(([prefix]) => command?.startsWith(prefix))?.[1] ?? "error.area.unknown";
}

const NOT_FOUND_TAIL = " could not be found";
const IN_USE_TAIL = " is already in use";

/** The names that can be taken: a folder's or group's name in quotes, or an email. */
const TAKEN: { pattern: RegExp; key: MessageKey }[] = [
  { pattern: /^The folder name "(.*)"$/s, key: "error.folderNameTaken" },
  { pattern: /^The group name "(.*)"$/s, key: "error.groupNameTaken" },
  { pattern: /^That email$/, key: "error.emailTaken" },
];

function duplicate(message: string, language: Language): string {
  const subject = message.endsWith(IN_USE_TAIL) ? message.slice(0, -IN_USE_TAIL.length) : message;
  for (const { pattern, key } of TAKEN) {
    const match = pattern.exec(subject);
    if (match) return translate(language, key, { name: match[1] ?? "" });
  }
  return translate(language, "error.duplicate");
}

function notFound(message: string, language: Language): string {
  const subject = message.endsWith(NOT_FOUND_TAIL) ? message.slice(0, -NOT_FOUND_TAIL.length) : message;
  const known = SUBJECTS[subject];
  return translate(language, "error.notFound", { what: known ? translate(language, known) : subject });
}

/** The native message without its fixed lead; a "No result for" keeps only the word. */
function detailOf(code: ErrorCode, lead: string, message: string): string {
  const rest = message.startsWith(lead) ? message.slice(lead.length) : message;
  return code === "NO_RESULT" ? rest.replace(/^"(.*)"$/s, "$1") : rest;
}

/** A failed command as the page keeps it: its code, its native text and, when known, its name. */
export type Failure = Pick<IpcError, "code" | "message"> & { command?: string };

/** What the learner reads for a failed command in `language`. A code the page does not know
 *  shows the native text. */
export function failureText(failure: Failure, language: Language): string {
  const { code, message } = failure;
  const fixed = FIXED_TEXTS[message];
  if (fixed) return translate(language, fixed);
  const known = CODES[code];
  if (!known) return message;
  const service = serviceText(failure);
  if (service) return translate(language, service);
  if (code === "NOT_FOUND") return notFound(message, language);
  if (code === "DUPLICATE") return duplicate(message, language);
  if (code === "VALIDATION") return translate(language, "error.validation", { what: translate(language, area(failure.command)), detail: message });
  const { key, lead } = known;
  return translate(language, key, lead === undefined ? undefined : { detail: detailOf(code, lead, message) });
}

/** Whether the failure says that the AI answer review is not set up, or not set up rightly. */
export function isAiReviewNotSetUp(failure: Pick<IpcError, "message">): boolean {
  return Object.hasOwn(AI_REVIEW_NOT_SET_UP, failure.message);
}

/** Whether asking again may help: the failure may pass, and it does not say that a service is not
 *  set up. */
export function mayPassOnRetry(failure: Pick<IpcError, "message" | "transient">): boolean {
  return failure.transient && !isAiReviewNotSetUp(failure);
}

/** A rejected command's text in the current interface language, for a message kept as text; a
 *  failure the page described itself keeps its text. */
export function describeFailure(reason: unknown): string {
  const failure = failureOf(reason);
  return reason instanceof CommandFailure ? failureText(failure, currentLanguage()) : failure.message;
}
