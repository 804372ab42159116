// Names the native side keeps in English (they are stored and compared) and the page shows in the
// interface language: the built-in tags by their fixed ids, parts of speech, countability and the
// offline dictionary's attribution. A name the page does not know is shown as it is.
import { translate, type Language, type MessageKey } from "./index";

const BUILT_IN_TAGS: Record<string, MessageKey> = {
  "tag-sys-new": "tag.new",
  "tag-sys-difficult": "tag.difficult",
  "tag-sys-important": "tag.important",
  "tag-sys-learned": "tag.learned",
};

/** Parts of speech with the short and plural forms dictionaries use for them. */
const PARTS_OF_SPEECH: Record<string, MessageKey> = {
  noun: "pos.noun",
  "pl noun": "pos.noun",
  "plural noun": "pos.noun",
  verb: "pos.verb",
  aux: "pos.verb",
  "auxiliary verb": "pos.verb",
  "phrasal verb": "pos.phrasalVerb",
  adjective: "pos.adjective",
  adj: "pos.adjective",
  adverb: "pos.adverb",
  adv: "pos.adverb",
  pronoun: "pos.pronoun",
  pron: "pos.pronoun",
  numeral: "pos.numeral",
  num: "pos.numeral",
  number: "pos.numeral",
  determiner: "pos.determiner",
  det: "pos.determiner",
  preposition: "pos.preposition",
  prep: "pos.preposition",
  conjunction: "pos.conjunction",
  conj: "pos.conjunction",
  interjection: "pos.interjection",
  exclamation: "pos.interjection",
  excl: "pos.interjection",
  idiom: "pos.idiom",
  phrase: "pos.phrase",
};

const COUNTABILITY: Record<string, MessageKey> = {
  countable: "countable.yes",
  uncountable: "countable.no",
};

const OFFLINE_ATTRIBUTION = "Tessavol offline dictionary";

export function tagName(tag: { id: string; name: string }, language: Language): string {
  const key = BUILT_IN_TAGS[tag.id];
  return key ? translate(language, key) : tag.name;
}

export function partOfSpeechName(partOfSpeech: string, language: Language): string {
  const key = PARTS_OF_SPEECH[partOfSpeech.trim().toLowerCase()];
  return key ? translate(language, key) : partOfSpeech;
}

/** The part of speech a name in the interface language stands for, in the English form the native
 *  side stores ("sifat" is "adjective"); any other text is kept as typed. */
export function partOfSpeechFromName(name: string, language: Language): string {
  const wanted = name.trim().toLowerCase();
  const part = Object.keys(PARTS_OF_SPEECH).find((english) => translate(language, PARTS_OF_SPEECH[english]).toLowerCase() === wanted);
  return part ?? name;
}

/** The offline dictionary's mark ("countable", "countable, uncountable"), part by part. */
export function countabilityName(countable: string, language: Language): string {
  return countable
    .split(",")
    .map((part) => {
      const key = COUNTABILITY[part.trim().toLowerCase()];
      return key ? translate(language, key) : part.trim();
    })
    .join(", ");
}

export function attributionName(attribution: string, language: Language): string {
  return attribution === OFFLINE_ATTRIBUTION ? translate(language, "dict.offlineAttribution") : attribution;
}
