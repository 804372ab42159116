// How an entry's Uzbek senses are laid out: one group per part of speech, in the order the parts
// first appear, the offline senses before the learners' own within each group.
import type { UzbekSense } from "../../ipc/types";

export interface SenseGroup {
  partOfSpeech: string;
  senses: UzbekSense[];
}

export function groupSenses(senses: UzbekSense[]): SenseGroup[] {
  const groups = new Map<string, UzbekSense[]>();
  for (const sense of senses) {
    const key = sense.partOfSpeech.trim().toLowerCase();
    const group = groups.get(key);
    if (group) group.push(sense);
    else groups.set(key, [sense]);
  }
  return [...groups].map(([partOfSpeech, list]) => ({
    partOfSpeech,
    senses: [...list.filter((s) => !s.community), ...list.filter((s) => s.community)],
  }));
}

/** The sense a word is saved with: the first Uzbek translation of the part of speech looked at,
 *  else the first of all. */
export function senseToSave(senses: UzbekSense[], partOfSpeech?: string): UzbekSense | null {
  const wanted = partOfSpeech?.trim().toLowerCase();
  return senses.find((s) => wanted && s.partOfSpeech.trim().toLowerCase() === wanted) ?? senses[0] ?? null;
}
