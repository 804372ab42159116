import { describe, expect, it } from "vitest";
import { problemText, sortProblems, unlistedReviews } from "../../src/screens/backup/problems";

const duplicate = "Skipped a duplicate review attempt.";
const noId = "Skipped a note with no id.";
const noWord = "Skipped a vocabulary entry with no word.";
const more = "More problems were found and skipped.";
const badOutcome = 'Ignored an unknown review outcome "Learned".';

describe("the problems of an import", () => {
  it.each([
    { why: "none", warnings: [], alreadyHere: 0, problems: [], total: 0, cut: false },
    { why: "duplicates only", warnings: Array(17).fill(duplicate), alreadyHere: 17, problems: [], total: 0, cut: false },
    {
      why: "mixed, in the order they first arose",
      warnings: [noWord, duplicate, noId, noWord, duplicate, noWord],
      alreadyHere: 2,
      problems: [{ text: noWord, count: 3 }, { text: noId, count: 1 }],
      total: 4,
      cut: false,
    },
    {
      why: "unknown texts, grouped like the known ones",
      warnings: ["A new kind of trouble.", duplicate, "A new kind of trouble."],
      alreadyHere: 1,
      problems: [{ text: "A new kind of trouble.", count: 2 }],
      total: 2,
      cut: false,
    },
    {
      why: "texts that differ only in their value stay apart",
      warnings: ['Could not restore the word "a".', 'Could not restore the word "b".', 'Could not restore the word "a".'],
      alreadyHere: 0,
      problems: [{ text: 'Could not restore the word "a".', count: 2 }, { text: 'Could not restore the word "b".', count: 1 }],
      total: 3,
      cut: false,
    },
    {
      why: "a list cut among the answers already here: its closing sentence is no problem",
      warnings: [...Array(50).fill(duplicate), more],
      alreadyHere: 50,
      problems: [],
      total: 0,
      cut: true,
    },
    {
      why: "a list cut among real problems",
      warnings: [noId, ...Array(49).fill(noWord), more],
      alreadyHere: 0,
      problems: [{ text: noId, count: 1 }, { text: noWord, count: 49 }],
      total: 50,
      cut: true,
    },
  ])("$why", ({ why: _why, warnings, ...expected }) => {
    expect(sortProblems(warnings)).toEqual(expected);
  });
});

describe("the review answers a cut list leaves out", () => {
  it.each([
    { why: "a whole list", warnings: Array(17).fill(duplicate), inFile: 69, added: 0, unlisted: null },
    { why: "cut among the answers already here", warnings: [...Array(50).fill(duplicate), more], inFile: 69, added: 0, unlisted: 19 },
    { why: "some added, cut there", warnings: [...Array(50).fill(duplicate), more], inFile: 80, added: 5, unlisted: 25 },
    {
      why: "other review lines are listed answers too",
      warnings: [noWord, ...Array(3).fill(badOutcome), ...Array(46).fill(duplicate), more],
      inFile: 60, added: 1, unlisted: 10,
    },
    { why: "cut before the review history: other kinds are missing too", warnings: [...Array(50).fill(noWord), more], inFile: 69, added: 0, unlisted: null },
    { why: "counts that don't add up", warnings: [...Array(50).fill(duplicate), more], inFile: 50, added: 0, unlisted: null },
  ])("$why", ({ warnings, inFile, added, unlisted }) => {
    expect(unlistedReviews(warnings, inFile, added)).toBe(unlisted);
  });
});

// Every sentence the native import reports, with the values it fills in.
const sentences = [
  { native: "Skipped a tag with no name.", uz: "Nomi yoʻq teg oʻtkazib yuborildi." },
  { native: "Skipped a vocabulary folder with no valid name or id.", uz: "Nomi yoki identifikatori yaroqsiz soʻzlar jildi oʻtkazib yuborildi." },
  { native: "Skipped a vocabulary group with no valid name or id.", uz: "Nomi yoki identifikatori yaroqsiz soʻzlar guruhi oʻtkazib yuborildi." },
  { native: 'The group "Travel" was restored without its folder.', en: "The group “Travel” was restored without its folder.", uz: "“Travel” guruhi jildsiz tiklandi." },
  { native: "Skipped a note with no id.", uz: "Identifikatori yoʻq yozuv oʻtkazib yuborildi." },
  { native: "The backup lists note n-7 twice.", uz: "Zaxirada n-7 yozuvi ikki marta uchraydi." },
  { native: 'Could not restore the note "Exam plan".', en: "Could not restore the note “Exam plan”.", uz: "“Exam plan” yozuvini tiklab boʻlmadi." },
  { native: "Skipped a vocabulary entry with no word.", uz: "Soʻzi koʻrsatilmagan lugʻat birligi oʻtkazib yuborildi." },
  { native: 'Could not restore the word "say "hi"".', en: "Could not restore the word “say \"hi\"”.", uz: "“say \"hi\"” soʻzini tiklab boʻlmadi." },
  { native: "Skipped a membership for an unknown vocabulary group.", uz: "Nomaʼlum guruhga aʼzolik oʻtkazib yuborildi." },
  { native: "Skipped a membership for an unknown vocabulary word.", uz: "Nomaʼlum soʻzning guruhga aʼzoligi oʻtkazib yuborildi." },
  { native: 'Ignored an unknown review outcome "Learned".', en: "Ignored an unknown review outcome “Learned”.", uz: "Nomaʼlum takrorlash natijasi “Learned” eʼtiborga olinmadi." },
  { native: 'Ignored an unknown review mode "exam".', en: "Ignored an unknown review mode “exam”.", uz: "Nomaʼlum takrorlash rejimi “exam” eʼtiborga olinmadi." },
  { native: 'Ignored an unknown exercise type "quiz".', en: "Ignored an unknown exercise type “quiz”.", uz: "Nomaʼlum mashq turi “quiz” eʼtiborga olinmadi." },
  { native: 'Ignored an unknown review evaluation "".', en: "Ignored an unknown review evaluation “”.", uz: "Nomaʼlum takrorlash bahosi “” eʼtiborga olinmadi." },
  { native: "Skipped a duplicate review attempt.", uz: "Ikkinchi marta kelgan takrorlash javobi oʻtkazib yuborildi." },
  { native: "More problems were found and skipped.", uz: "Yana muammolar topildi va oʻtkazib yuborildi." },
];

describe("a problem in the interface language", () => {
  it.each(sentences)("$native", ({ native, en, uz }) => {
    expect(problemText("en", native)).toBe(en ?? native);
    expect(problemText("uz", native)).toBe(uz);
  });

  it.each([
    "A new kind of trouble.",
    "Skipped a tag with no name",
    "skipped a tag with no name.",
    "Skipped a tag with no name. Twice.",
  ])("a text the page doesn't know is shown as it is: %s", (text) => {
    expect(problemText("uz", text)).toBe(text);
  });
});
