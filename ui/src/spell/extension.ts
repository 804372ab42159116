// Underlines misspelled words in the note editor. Words are collected from the document after a
// pause in typing and judged by the worker; the underline is a decoration, never part of the note.
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";
import type { Node as ProseNode } from "@tiptap/pm/model";
import { misspelledAmong } from "./client";

const WORD = /[\p{L}\p{M}]+(?:['’][\p{L}\p{M}]+)*/gu;
const key = new PluginKey<DecorationSet>("spellcheck");
const liveChecks = new Set<() => void>();

interface Found { from: number; to: number; word: string }

function wordsOf(doc: ProseNode): Found[] {
  const found: Found[] = [];
  doc.descendants((node, pos, parent) => {
    if (!node.isText || parent?.type.spec.code) return;
    if (node.marks.some((mark) => mark.type.spec.code)) return;
    for (const match of node.text!.matchAll(WORD)) {
      const word = match[0];
      // Short words and words in capitals (names, abbreviations) are left alone.
      if (word.length < 2 || word === word.toUpperCase()) continue;
      found.push({ from: pos + match.index!, to: pos + match.index! + word.length, word });
    }
  });
  return found;
}

export interface SpellcheckOptions {
  enabled: () => boolean;
}

export const Spellcheck = Extension.create<SpellcheckOptions>({
  name: "spellcheck",
  addOptions: () => ({ enabled: () => true }),
  addProseMirrorPlugins() {
    const { enabled } = this.options;
    let timer: ReturnType<typeof setTimeout> | undefined;
    return [
      new Plugin<DecorationSet>({
        key,
        state: {
          init: () => DecorationSet.empty,
          apply: (tr, set) => tr.getMeta(key) ?? set.map(tr.mapping, tr.doc),
        },
        props: { decorations: (state) => key.getState(state) },
        view: (view) => {
          const check = async () => {
            const doc = view.state.doc;
            if (!enabled()) {
              view.dispatch(view.state.tr.setMeta(key, DecorationSet.empty));
              return;
            }
            const found = wordsOf(doc);
            const wrong = await misspelledAmong(found.map((f) => f.word));
            if (view.isDestroyed || view.state.doc !== doc) return;
            const decorations = found
              .filter((f) => wrong.has(f.word))
              .map((f) => Decoration.inline(f.from, f.to, { class: "misspelled", "data-word": f.word }));
            view.dispatch(view.state.tr.setMeta(key, DecorationSet.create(doc, decorations)));
          };
          const schedule = () => {
            clearTimeout(timer);
            timer = setTimeout(() => void check(), 450);
          };
          schedule();
          liveChecks.add(schedule);
          return {
            update: (_view, previous) => {
              if (previous.doc !== view.state.doc) schedule();
            },
            destroy: () => {
              clearTimeout(timer);
              liveChecks.delete(schedule);
            },
          };
        },
      }),
    ];
  },
});

/** Asks every open editor to check again (after the setting changed). */
export function recheckSpelling() {
  for (const schedule of liveChecks) schedule();
}
