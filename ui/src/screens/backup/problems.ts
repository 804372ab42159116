// The problem list of a backup import as the learner reads it. The native side reports each
// skipped record with a fixed English sentence, one line per record: merging a backup of the
// same notebook gives one line per review answer that is already there. Those answers are no
// problem and become one quiet count; the real problems are grouped, identical texts once with
// their number, and said in the interface language where the page knows the sentence. The list
// stops after 50 lines with a closing sentence that only says more were left out.
import type { Language } from "../../i18n";
import { readMarks, sayKnown, type KnownText } from "../../lib/nativeTexts";

const DUPLICATE_REVIEW = "Skipped a duplicate review attempt.";
export const MORE_PROBLEMS = "More problems were found and skipped.";
/** The lines the review history step writes; it is the last step that reports anything. */
const REVIEW_LINES = [
  DUPLICATE_REVIEW,
  'Ignored an unknown review outcome "{value}".',
  'Ignored an unknown review mode "{value}".',
  'Ignored an unknown exercise type "{value}".',
  'Ignored an unknown review evaluation "{value}".',
];
const isReviewLine = (text: string) => REVIEW_LINES.some((template) => readMarks(template, text) !== null);

const PROBLEMS: KnownText[] = [
  ["Skipped a tag with no name.", "backup.problem.tagNoName"],
  ["Skipped a vocabulary folder with no valid name or id.", "backup.problem.folderInvalid"],
  ["Skipped a vocabulary group with no valid name or id.", "backup.problem.groupInvalid"],
  ['The group "{name}" was restored without its folder.', "backup.problem.groupWithoutFolder"],
  ["Skipped a note with no id.", "backup.problem.noteNoId"],
  ["The backup lists note {id} twice.", "backup.problem.noteTwice"],
  ['Could not restore the note "{title}".', "backup.problem.noteRefused"],
  ["Skipped a vocabulary entry with no word.", "backup.problem.wordNoWord"],
  ['Could not restore the word "{word}".', "backup.problem.wordRefused"],
  ["Skipped a membership for an unknown vocabulary group.", "backup.problem.membershipGroup"],
  ["Skipped a membership for an unknown vocabulary word.", "backup.problem.membershipWord"],
  ['Ignored an unknown review outcome "{value}".', "backup.problem.reviewOutcome"],
  ['Ignored an unknown review mode "{value}".', "backup.problem.reviewMode"],
  ['Ignored an unknown exercise type "{value}".', "backup.problem.exerciseType"],
  ['Ignored an unknown review evaluation "{value}".', "backup.problem.evaluation"],
  [DUPLICATE_REVIEW, "backup.problem.duplicateReview"],
  [MORE_PROBLEMS, "backup.problem.more"],
];

export interface ProblemGroup {
  text: string;
  count: number;
}

export interface SortedProblems {
  /** Review answers of the backup that were recorded already. */
  alreadyHere: number;
  /** The real problems, each text once, in the order they first arose. */
  problems: ProblemGroup[];
  /** How many real problems were listed, repeats included. */
  total: number;
  /** The list stopped: more was skipped than it names. */
  cut: boolean;
}

export function sortProblems(warnings: readonly string[]): SortedProblems {
  const cut = warnings.at(-1) === MORE_PROBLEMS;
  const listed = cut ? warnings.slice(0, -1) : warnings;
  const groups = new Map<string, ProblemGroup>();
  let alreadyHere = 0;
  for (const text of listed) {
    if (text === DUPLICATE_REVIEW) {
      alreadyHere += 1;
      continue;
    }
    const group = groups.get(text);
    if (group) group.count += 1;
    else groups.set(text, { text, count: 1 });
  }
  return { alreadyHere, problems: [...groups.values()], total: listed.length - alreadyHere, cut };
}

/** The review answers of the file that were neither added nor listed, when the list stopped
 *  within the review history: then nothing else was left out and the counts give the number.
 *  Null when the list is whole or stopped earlier, or the counts don't give it. */
export function unlistedReviews(warnings: readonly string[], reviewsInFile: number, reviewsAdded: number): number | null {
  if (warnings.at(-1) !== MORE_PROBLEMS || !isReviewLine(warnings.at(-2) ?? "")) return null;
  const unlisted = reviewsInFile - reviewsAdded - warnings.filter(isReviewLine).length;
  return unlisted > 0 ? unlisted : null;
}

/** A problem in the interface language; a sentence the page doesn't know is shown as it is. */
export function problemText(language: Language, text: string): string {
  return sayKnown(language, PROBLEMS, text) ?? text;
}
