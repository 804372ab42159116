// The problem list of a backup import as the learner reads it. The native side reports each
// skipped record with a fixed English sentence, one line per record: merging a backup of the
// same notebook gives one line per review answer that is already there. Those answers are no
// problem and become one quiet count; the real problems are grouped, identical texts once with
// their number, and said in the interface language where the page knows the sentence.
import type { Language } from "../../i18n";
import { sayKnown, type KnownText } from "../../lib/nativeTexts";

const DUPLICATE_REVIEW = "Skipped a duplicate review attempt.";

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
  ["More problems were found and skipped.", "backup.problem.more"],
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
  /** How many real problems were reported, repeats included. */
  total: number;
}

export function sortProblems(warnings: readonly string[]): SortedProblems {
  const groups = new Map<string, ProblemGroup>();
  let alreadyHere = 0;
  for (const text of warnings) {
    if (text === DUPLICATE_REVIEW) {
      alreadyHere += 1;
      continue;
    }
    const group = groups.get(text);
    if (group) group.count += 1;
    else groups.set(text, { text, count: 1 });
  }
  return { alreadyHere, problems: [...groups.values()], total: warnings.length - alreadyHere };
}

/** A problem in the interface language; a sentence the page doesn't know is shown as it is. */
export function problemText(language: Language, text: string): string {
  return sayKnown(language, PROBLEMS, text) ?? text;
}
