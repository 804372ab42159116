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

/** What the word's meaning is saved as. From one Uzbek sense: that sense alone, since an English
 *  definition of the same part of speech may belong to another of its meanings. Whole: the first
 *  sense with the first definition of its part of speech (else the first meaning's). */
type SavedMeaning = Pick<VocabularyInput, "translation" | "partOfSpeech" | "definition" | "example">;

function senseMeaning(sense: UzbekSense): SavedMeaning {
  return { translation: sense.translation, partOfSpeech: partName(sense.partOfSpeech), example: sense.examples[0] };
}

function wholeMeaning(entry: DictionaryEntry): SavedMeaning {
  const sense = senseToSave(entry.uzbekSenses);
  const partOfSpeech = partName(sense?.partOfSpeech) ?? partName(entry.meanings[0]?.partOfSpeech);
  const wanted = partOfSpeech?.toLowerCase();
  const meaning: Meaning | undefined = entry.meanings.find((m) => m.partOfSpeech.trim().toLowerCase() === wanted) ?? entry.meanings[0];
  const definition = meaning?.definitions[0];
  return {
    translation: sense?.translation,
    partOfSpeech,
    definition: definition?.definition,
    example: definition?.example ?? sense?.examples[0],
  };
}

/** What a word is saved with: the meaning of the Uzbek sense it was saved from (`sense`), else of
 *  the whole entry, the pronunciations, and where it was met. */
export function wordToSave(entry: DictionaryEntry, sense: UzbekSense | null, source: WordSource | null): VocabularyInput {
  const uk = entry.phonetics.find((p) => p.region === "uk");
  const us = entry.phonetics.find((p) => p.region === "us");
  const anyAudio = entry.phonetics.find((p) => p.audio);
  const optional = (value: string | null | undefined) => value ?? undefined;
  return {
    word: entry.word,
    ...(sense ? senseMeaning(sense) : wholeMeaning(entry)),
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
