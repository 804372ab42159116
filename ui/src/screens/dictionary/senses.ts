// How an entry's Uzbek senses are laid out: one group per part of speech, in the order the parts
// first appear, the offline senses before the learners' own within each group. And what a word of
// the dictionary is saved to the notebook with.
import type { DictionaryEntry, Meaning, UzbekSense, VocabularyInput } from "../../ipc/types";
import type { WordSource } from "../../stores/dictionary";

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

/** An entry's part of speech as a name: the offline dictionary writes "—" for none. */
function partName(text: string | undefined): string | undefined {
  const name = text?.trim();
  return name && name !== "—" ? name : undefined;
}

/** What a word is saved with: the chosen Uzbek sense and its part of speech (else the first
 *  meaning's), the definition of that part of speech, the pronunciations, and where it was met. */
export function wordToSave(entry: DictionaryEntry, sense: UzbekSense | null, source: WordSource | null): VocabularyInput {
  const partOfSpeech = partName(sense?.partOfSpeech) ?? partName(entry.meanings[0]?.partOfSpeech);
  const wanted = partOfSpeech?.toLowerCase();
  const meaning: Meaning | undefined = entry.meanings.find((m) => m.partOfSpeech.trim().toLowerCase() === wanted) ?? entry.meanings[0];
  const definition = meaning?.definitions[0];
  const uk = entry.phonetics.find((p) => p.region === "uk");
  const us = entry.phonetics.find((p) => p.region === "us");
  const anyAudio = entry.phonetics.find((p) => p.audio);
  const optional = (value: string | null | undefined) => value ?? undefined;
  return {
    word: entry.word,
    translation: optional(sense?.translation),
    definition: optional(definition?.definition),
    partOfSpeech,
    example: optional(definition?.example ?? sense?.examples[0]),
    pronunciation: optional(entry.phonetic ?? entry.phonetics.find((p) => p.text)?.text),
    audioUrl: optional(anyAudio?.audio),
    ukPronunciation: optional(uk?.text),
    usPronunciation: optional(us?.text),
    ukAudioUrl: optional(uk?.audio),
    usAudioUrl: optional(us?.audio),
    verbForms: entry.verbForms ?? undefined,
    contextSentence: optional(source?.sentence),
    sourceNoteId: optional(source?.noteId),
  };
}
