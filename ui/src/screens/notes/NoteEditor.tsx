import { EditorContent, useEditor, useEditorState, type Editor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { Placeholder } from "@tiptap/extensions";
import {
  Bold, Heading2, Italic, List, ListOrdered, Quote, Redo2, Strikethrough, Underline, Undo2,
} from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { Note } from "../../ipc/types";
import { t as translateNow, useT, type MessageKey } from "../../i18n";
import { autosave } from "../../lib/autosave";
import { charCount, wordCount } from "../../lib/text";
import { claimTitleFocus, registerEditorFlush, useNotes } from "../../stores/notes";
import { DEFAULT_AUTOSAVE_MS, useSettings } from "../../stores/settings";
import { recheckSpelling, Spellcheck } from "../../spell/extension";
import { SelectionBubble } from "./SelectionBubble";
import { SpellingMenu } from "./SpellingMenu";

const FONT_FAMILIES = { sans: "var(--font-ui)", serif: "var(--font-serif)", mono: "var(--font-mono)" };
const WIDTHS = { narrow: "600px", comfortable: "720px", wide: "900px", full: "100%" };

interface Props {
  note: Note;
  compact?: boolean;
  aside?: ReactNode;
  toolbarEnd?: ReactNode;
}

/** Plain text of the document with one line per block, as the note's search and count shadow. */
function plainText(editor: Editor) {
  return editor.getText({ blockSeparator: "\n" });
}

export function NoteEditor({ note, compact = false, aside, toolbarEnd }: Props) {
  const { t, tc, n } = useT();
  const settings = useSettings((s) => s.settings);
  const save = useNotes((s) => s.save);
  const markPending = useNotes((s) => s.markPending);
  const saveState = useNotes((s) => s.saveState);
  const wordsToday = useNotes((s) => s.wordsToday);
  const [title, setTitle] = useState(note.title);
  const [counts, setCounts] = useState({ words: note.wordCount, chars: note.charCount });
  const titleRef = useRef(title);
  const spellcheckOn = useRef(settings?.spellcheckEnabled ?? true);
  spellcheckOn.current = settings?.spellcheckEnabled ?? true;
  const interval = settings?.autosaveIntervalMs ?? DEFAULT_AUTOSAVE_MS;

  const extensions = useMemo(
    () => [
      StarterKit.configure({ heading: { levels: [1, 2, 3] }, link: { openOnClick: false } }),
      Placeholder.configure({ placeholder: () => translateNow("notes.startWriting") }),
      Spellcheck.configure({ enabled: () => spellcheckOn.current }),
    ],
    [],
  );

  const editorRef = useRef<Editor | null>(null);
  const page = useRef<HTMLDivElement>(null);
  const titleBox = useRef<HTMLTextAreaElement>(null);
  // The title and the text save together, with what both hold when the delay ends.
  const autosaver = useMemo(
    () =>
      autosave(() => {
        const editor = editorRef.current;
        if (editor) void save(note.id, { title: titleRef.current, contentHtml: editor.getHTML(), contentText: plainText(editor) });
      }, interval),
    [note.id, save, interval],
  );
  const flush = autosaver.flush;

  const changed = useCallback(() => {
    markPending();
    autosaver.changed();
  }, [autosaver, markPending]);

  const editor = useEditor({
    extensions,
    content: note.contentHtml,
    editorProps: {
      attributes: { class: "prose", spellcheck: "false", "aria-label": translateNow("notes.text") },
      // The editor itself does nothing with Escape; left alone, the key reaches the dictionary
      // panel and the popovers around the note, which close on it.
      handleDOMEvents: { keydown: (_view, event) => event.key === "Escape" },
    },
    onUpdate: ({ editor }) => {
      const text = plainText(editor);
      setCounts({ words: wordCount(text), chars: charCount(text) });
      changed();
    },
  });
  editorRef.current = editor;

  // Whatever is still unsaved goes out when the note closes or the window hides.
  useEffect(() => {
    const onHide = () => flush();
    window.addEventListener("beforeunload", onHide);
    document.addEventListener("visibilitychange", onHide);
    return () => {
      window.removeEventListener("beforeunload", onHide);
      document.removeEventListener("visibilitychange", onHide);
      flush();
    };
  }, [flush]);

  useEffect(() => registerEditorFlush(flush), [flush]);

  // A note just made is ready for typing: its title has the focus, not the button that made it.
  useEffect(() => {
    if (claimTitleFocus(note.id)) titleBox.current?.focus();
  }, [note.id]);

  // The title's height follows its width too (a panel opening or closing beside the note).
  useEffect(() => {
    const box = titleBox.current;
    if (!box) return;
    fitTitle(box);
    const watcher = new ResizeObserver(() => fitTitle(box));
    watcher.observe(box);
    return () => watcher.disconnect();
  }, []);

  useEffect(() => recheckSpelling(), [settings?.spellcheckEnabled]);

  const style = {
    "--editor-font": FONT_FAMILIES[settings?.editorFontFamily ?? "serif"],
    "--editor-size": `${settings?.editorFontSize ?? 17}px`,
    "--editor-line": String(settings?.editorLineHeight ?? 1.75),
    "--editor-width": WIDTHS[settings?.editorWidth ?? "comfortable"],
  } as React.CSSProperties;

  return (
    <div className={`editor${compact ? " editor--compact" : ""}`} style={style}>
      {editor && <Toolbar editor={editor} compact={compact} end={toolbarEnd} />}
      <div className="editor__body">
        <div className="editor__scroll" onClick={(e) => e.target === e.currentTarget && editor?.commands.focus("end")}>
          <div className="editor__page" ref={page}>
            <textarea
              ref={titleBox}
              rows={1}
              className="editor__title"
              value={title}
              placeholder={t("common.untitled")}
              aria-label={t("notes.titleLabel")}
              maxLength={300}
              onChange={(event) => {
                const value = event.target.value.replace(/\n/g, " ");
                setTitle(value);
                titleRef.current = value;
                fitTitle(event.target);
                changed();
              }}
              onKeyDown={(event) => {
                if (event.key === "Enter" || event.key === "ArrowDown") {
                  event.preventDefault();
                  editor?.commands.focus("start");
                }
              }}
            />
            <EditorContent editor={editor} />
          </div>
        </div>
        {aside}
      </div>
      {(settings?.showEditorStats ?? true) && (
        <footer className="editor__status">
          <span>{tc("common.words", counts.words)}</span>
          <span>{tc("common.characters", counts.chars)}</span>
          {wordsToday !== null && !compact && <span>{t("notes.writtenToday", { count: n(wordsToday) })}</span>}
          <span className={`save-state save-state--${saveState}`}>{t(SAVE_LABELS[saveState])}</span>
        </footer>
      )}
      {editor && <SpellingMenu editor={editor} area={page} />}
      <SelectionBubble area={page} noteId={note.id} />
    </div>
  );
}

/** The title box grows with its text instead of scrolling sideways. */
function fitTitle(box: HTMLTextAreaElement | null) {
  if (!box) return;
  box.style.height = "auto";
  box.style.height = `${box.scrollHeight}px`;
}

const SAVE_LABELS: Record<string, MessageKey> = { saved: "notes.saved", pending: "notes.pending", saving: "notes.saving", failed: "notes.failed" };

function Toolbar({ editor, compact, end }: { editor: Editor; compact: boolean; end?: ReactNode }) {
  const { t } = useT();
  const state = useEditorState({
    editor,
    selector: ({ editor: e }) => ({
      bold: e.isActive("bold"),
      italic: e.isActive("italic"),
      underline: e.isActive("underline"),
      strike: e.isActive("strike"),
      heading: e.isActive("heading", { level: 2 }),
      bullet: e.isActive("bulletList"),
      ordered: e.isActive("orderedList"),
      quote: e.isActive("blockquote"),
      canUndo: e.can().undo(),
      canRedo: e.can().redo(),
    }),
  });
  const chain = () => editor.chain().focus();
  const button = (label: string, on: boolean, run: () => void, icon: ReactNode, shortcut?: string, disabled = false) => (
    <button
      className={`icon-button${on ? " icon-button--on" : ""}`}
      onMouseDown={(e) => e.preventDefault()}
      onClick={run}
      disabled={disabled}
      title={shortcut ? `${label} (${shortcut})` : label}
      aria-label={label}
      aria-pressed={on}
    >
      {icon}
    </button>
  );
  return (
    <div className="editor__toolbar" role="toolbar" aria-label={t("notes.formatting")}>
      {button(t("notes.bold"), state.bold, () => chain().toggleBold().run(), <Bold size={16} />, "Ctrl+B")}
      {button(t("notes.italic"), state.italic, () => chain().toggleItalic().run(), <Italic size={16} />, "Ctrl+I")}
      {button(t("notes.underline"), state.underline, () => chain().toggleUnderline().run(), <Underline size={16} />, "Ctrl+U")}
      {!compact && button(t("notes.strike"), state.strike, () => chain().toggleStrike().run(), <Strikethrough size={16} />)}
      <span className="editor__divider" />
      {button(t("notes.heading"), state.heading, () => chain().toggleHeading({ level: 2 }).run(), <Heading2 size={16} />)}
      {button(t("notes.bullets"), state.bullet, () => chain().toggleBulletList().run(), <List size={16} />)}
      {button(t("notes.numbers"), state.ordered, () => chain().toggleOrderedList().run(), <ListOrdered size={16} />)}
      {!compact && button(t("notes.quote"), state.quote, () => chain().toggleBlockquote().run(), <Quote size={16} />)}
      {!compact && <span className="editor__divider" />}
      {!compact && button(t("notes.undo"), false, () => chain().undo().run(), <Undo2 size={16} />, "Ctrl+Z", !state.canUndo)}
      {!compact && button(t("notes.redo"), false, () => chain().redo().run(), <Redo2 size={16} />, "Ctrl+Shift+Z", !state.canRedo)}
      <span className="editor__toolbar-spacer" />
      {end}
    </div>
  );
}
