import { ArrowRight, CheckCircle2, CircleAlert, GraduationCap, Lightbulb, NotebookPen, RotateCcw, SkipForward, Sparkles } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import "./review.css";
import { Confirm } from "../../components/Confirm";
import { review } from "../../ipc/commands";
import { failureOf } from "../../ipc/failure";
import type {
  Evaluation, ReviewMode, ReviewOutcome, ReviewScope, ReviewSessionOptions, ReviewSubmitResult, VocabularyItem,
} from "../../ipc/types";
import { useT, type MessageKey } from "../../i18n";
import { localMidnight } from "../../lib/days";
import { useNeedsReview } from "../../lib/needsReview";
import { useDue } from "../../stores/due";
import { useNav } from "../../stores/nav";
import { attempt, attemptUntilSuccess, notify, reportFailure, useNotices } from "../../stores/notices";
import { useSettings } from "../../stores/settings";
import { useVocabulary } from "../../stores/vocabulary";
import { checkFailureText, correctAnswerText, feedbackText, hintText, meaningText, needsAiReview, placeholderText, promptText } from "./cardTexts";
import { queueCards, replaceCard, requeueRetry, withItem, withoutWord, type QueuedCard } from "./queue";
import { WordEditor } from "../vocabulary/WordEditor";

const SIZES = [5, 10, 15, 20];
const EVALUATIONS: Evaluation[] = ["correct", "acceptable", "minorIssue", "incorrect"];
const GRADES: ReviewOutcome[] = ["learned", "again", "difficult"];

interface Session {
  mode: ReviewMode;
  scopeLabel: string | null;
  queue: QueuedCard[];
  index: number;
  answered: Record<Evaluation, number>;
  /** Cards passed over, because they could not be checked or their word was deleted; nothing was
   *  recorded for them. */
  skipped: number;
  /** The words deleted from the session's own editor: the next session is asked without them. */
  deleted: string[];
  /** An AI answer review failed in this session: from then on its cards offer to be skipped. */
  aiReviewFailed: boolean;
  /** Whether the AI answer review is set up; without it its cards offer to be skipped at once. */
  aiReview: boolean;
  dueTotal: number;
  reviewedToday: number;
}

type ScopeChoice = "allDue" | "new" | "weak" | `group:${string}`;

function scopeOf(choice: ScopeChoice): ReviewScope {
  if (choice.startsWith("group:")) return { kind: "group", groupId: choice.slice(6) };
  return { kind: choice as "allDue" | "new" | "weak" };
}

/** The options of the session just finished, for another one without the words deleted in it;
 *  null for a review of selected words that has none left. */
function againWithout(options: ReviewSessionOptions, deleted: string[]): ReviewSessionOptions | null {
  if (options.scope?.kind !== "selected") return options;
  const wordIds = options.scope.wordIds.filter((id) => !deleted.includes(id));
  return wordIds.length > 0 ? { ...options, scope: { kind: "selected", wordIds } } : null;
}

/** Starts a session; a failure to start stays told until a session does start. */
const startAttempt = attemptUntilSuccess();

const noAnswers = (): Record<Evaluation, number> => ({ correct: 0, acceptable: 0, minorIssue: 0, incorrect: 0 });

export default function ReviewScreen() {
  const { t } = useT();
  const [session, setSession] = useState<Session | null>(null);
  const [starting, setStarting] = useState(false);
  const [lastOptions, setLastOptions] = useState<ReviewSessionOptions | null>(null);
  /** The word whose meaning is being added in the notebook's editor over the session. */
  const [addingMeaning, setAddingMeaning] = useState<string | null>(null);
  const editing = useVocabulary((s) => s.editing);

  const start = useCallback(async (options: ReviewSessionOptions) => {
    setStarting(true);
    setLastOptions(options);
    const answer = await startAttempt(() => review.session({ ...options, dayStart: options.dayStart ?? localMidnight() }), () => void start(options));
    setStarting(false);
    if (!answer) return;
    setSession({
      mode: answer.mode,
      scopeLabel: answer.scopeLabel,
      queue: queueCards(answer.cards),
      index: 0,
      answered: noAnswers(),
      skipped: 0,
      deleted: [],
      aiReviewFailed: false,
      aiReview: answer.aiReview,
      dueTotal: answer.dueTotal,
      reviewedToday: answer.reviewedToday,
    });
  }, []);

  useEffect(() => {
    const request = useNav.getState().takeReviewRequest();
    if (request) void start(request);
  }, [start]);

  const finish = () => {
    setSession(null);
    useVocabulary.getState().changed();
  };

  const addMeaning = (wordId: string) => {
    useVocabulary.getState().edit({ kind: "word", id: wordId });
    setAddingMeaning(wordId);
  };
  const meaningEditor = addingMeaning !== null && editing?.kind === "word" && editing.id === addingMeaning ? editing : null;
  // Closed without a save (its close button, Escape, changes discarded): the session goes on as it was.
  useEffect(() => {
    if (addingMeaning !== null && meaningEditor === null) setAddingMeaning(null);
  }, [addingMeaning, meaningEditor]);
  // The word's card is built again from its new meaning, by the session command for this word
  // alone; as practice, so that the word is kept whether or not it needs review.
  const meaningSaved = async (item: VocabularyItem) => {
    setAddingMeaning(null);
    const rebuilt = await attempt(() => review.session({ mode: "practice", scope: { kind: "selected", wordIds: [item.id] }, limit: SIZES[0] }));
    const card = rebuilt?.cards[0];
    setSession((s) => (s ? { ...s, queue: card ? replaceCard(s.queue, s.index, card) : withItem(s.queue, item) } : s));
  };
  // Deleted: the word leaves the session. Its card is passed over as Skip passes it, with nothing
  // recorded, and its later cards go.
  const meaningDeleted = (wordId: string) => {
    setAddingMeaning(null);
    setSession((s) => (s ? {
      ...s, queue: withoutWord(s.queue, s.index, wordId), index: s.index + 1, skipped: s.skipped + 1, deleted: [...s.deleted, wordId],
    } : s));
  };
  const startAgain = (deleted: string[]) => {
    const options = lastOptions && againWithout(lastOptions, deleted);
    if (options) void start(options);
    else finish();
  };

  return (
    <div className="review-screen">
      <section className="screen review" inert={meaningEditor !== null}>
        <header className="screen__header">
          <div>
            <h1>{t("review.title")}</h1>
            <p>{session?.scopeLabel ?? t("review.subtitle")}</p>
          </div>
          <span className="spacer" />
          {session && session.index < session.queue.length && (
            <button className="button button--ghost" onClick={finish}>{t("review.leave")}</button>
          )}
        </header>
        {!session && <SessionSetup onStart={(options) => void start(options)} starting={starting} />}
        {session && session.queue.length === 0 && (
          <div className="empty review__empty">
            <Sparkles size={36} />
            <h2>{t("review.nothing")}</h2>
            <p>{t("review.nothingHint")}</p>
            <div className="review__actions">
              {session.mode === "scheduled" && (
                <button className="button button--primary" onClick={() => void start({ ...lastOptions, mode: "practice" })}>
                  {t("review.practiceInstead")}
                </button>
              )}
              <button className="button" onClick={finish}>{t("common.close")}</button>
            </div>
          </div>
        )}
        {session && session.queue.length > 0 && session.index < session.queue.length && (
          <CardView key={session.queue[session.index].attemptId} session={session} setSession={setSession} paused={meaningEditor !== null} onAddMeaning={addMeaning} />
        )}
        {session && session.queue.length > 0 && session.index >= session.queue.length && (
          <Summary session={session} onAgain={() => startAgain(session.deleted)} onClose={finish} />
        )}
      </section>
      {meaningEditor && (
        <div className="review-screen__editor">
          <WordEditor key={meaningEditor.id} editing={meaningEditor} startAt="translation" onSaved={(item) => void meaningSaved(item)} onDeleted={meaningDeleted} />
        </div>
      )}
    </div>
  );
}

function SessionSetup({ onStart, starting }: { onStart: (options: ReviewSessionOptions) => void; starting: boolean }) {
  const { t, tc } = useT();
  const defaultSize = useSettings((s) => s.settings?.reviewSessionSize ?? 10);
  const groups = useVocabulary((s) => s.groups);
  const due = useDue((s) => s.count);
  const [mode, setMode] = useState<ReviewMode>("scheduled");
  const [scope, setScope] = useState<ScopeChoice>("allDue");
  const [size, setSize] = useState(defaultSize);

  useEffect(() => {
    void useVocabulary.getState().loadLibrary();
  }, []);
  useEffect(() => setSize(defaultSize), [defaultSize]);

  return (
    <form
      className="panel review__setup"
      onSubmit={(e) => {
        e.preventDefault();
        onStart({ mode, scope: scopeOf(scope), limit: size });
      }}
    >
      <p className="review__due"><GraduationCap size={18} /> {tc("review.due", due)}</p>
      <div className="review__field">
        <span className="review__label">{t("review.mode")}</span>
        <div className="segmented segmented--two" role="radiogroup" aria-label={t("review.mode")}>
          {(["scheduled", "practice"] as const).map((m) => (
            <button type="button" key={m} role="radio" aria-checked={mode === m} className={`segmented__option${mode === m ? " segmented__option--on" : ""}`} onClick={() => setMode(m)}>
              {t(`review.mode.${m}`)}
            </button>
          ))}
        </div>
      </div>
      <label className="review__field">
        <span className="review__label">{t("review.scope")}</span>
        <select className="select" value={scope} onChange={(e) => setScope(e.target.value as ScopeChoice)} aria-label={t("review.scope")}>
          <option value="allDue">{t("review.scope.allDue")}</option>
          <option value="new">{t("review.scope.new")}</option>
          <option value="weak">{t("review.scope.weak")}</option>
          {groups.map((g) => (
            <option key={g.id} value={`group:${g.id}`}>{t("review.scope.group", { name: g.name })}</option>
          ))}
        </select>
      </label>
      <div className="review__field">
        <span className="review__label">{t("review.size")}</span>
        <div className="segmented" role="radiogroup" aria-label={t("review.size")}>
          {SIZES.map((n) => (
            <button type="button" key={n} role="radio" aria-checked={size === n} className={`segmented__option${size === n ? " segmented__option--on" : ""}`} onClick={() => setSize(n)}>
              {n}
            </button>
          ))}
        </div>
      </div>
      <button type="submit" className="button button--primary review__start" disabled={starting} autoFocus>
        {t("review.start")} <ArrowRight size={15} />
      </button>
    </form>
  );
}

/** `paused` while the word editor is open over the session; the card takes the focus back after. */
function CardView({
  session, setSession, paused, onAddMeaning,
}: {
  session: Session;
  setSession: (update: (s: Session | null) => Session | null) => void;
  paused: boolean;
  onAddMeaning: (wordId: string) => void;
}) {
  const { t, language, date } = useT();
  const card = session.queue[session.index];
  const { exercise, item } = card;
  const [answer, setAnswer] = useState("");
  const [hintShown, setHintShown] = useState(false);
  const [checking, setChecking] = useState(false);
  const [result, setResult] = useState<ReviewSubmitResult | null>(null);
  const [graded, setGraded] = useState<ReviewOutcome | null>(null);
  const [confirmingReset, setConfirmingReset] = useState(false);
  const next = useRef<HTMLButtonElement>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  const addMeaningButton = useRef<HTMLButtonElement>(null);
  /** The notice of this card's last failed Check, or the one it shows at once: it speaks of this
   *  card only, and goes with it (skipped, or built again after its word got a meaning). */
  const failureNotice = useRef<number | null>(null);
  useEffect(() => () => {
    if (failureNotice.current !== null) useNotices.getState().dismiss(failureNotice.current);
  }, []);
  // After a scheduled answer, a practice answer's grade or a start over, the card says when the
  // word comes back.
  const comesBack = useNeedsReview(item, result !== null && (session.mode === "scheduled" || graded !== null));
  const recognition = exercise.exerciseType === "recognition";
  const long = ["translation", "sentenceProduction", "contextualUsage", "conversationUsage"].includes(exercise.exerciseType);
  const aiOnly = needsAiReview(exercise.exerciseType, item);
  const uncheckable = aiOnly && !session.aiReview;
  const skippable = aiOnly && (session.aiReviewFailed || uncheckable);
  const offerMeaning = skippable && meaningText(item) === null;
  // A card nothing here can check says so before anything is typed, as a failed Check would, and
  // its "Add a meaning" takes the focus: typing would lead nowhere.
  const toldAtOnce = uncheckable && offerMeaning;
  useEffect(() => {
    if (toldAtOnce) failureNotice.current = useNotices.getState().push({ kind: "failure", message: t("review.aiOffNoMeaning") });
  }, [toldAtOnce]);

  useEffect(() => {
    if (paused) return;
    if (!result) (toldAtOnce ? addMeaningButton : field).current?.focus();
    else if (!confirmingReset) next.current?.focus();
  }, [result, confirmingReset, paused, toldAtOnce]);

  const submit = async (given: string) => {
    if (checking || result || !given.trim()) return;
    setChecking(true);
    // The card's attempt id goes out every time: an answer sent again after a lost reply is
    // recorded once and answered with the first grade.
    const send = () =>
      review.submit({
        attemptId: card.attemptId, wordId: exercise.wordId, mode: session.mode, exerciseType: exercise.exerciseType,
        answer: given, hintUsed: hintShown, guided: exercise.guided,
      });
    let answered: ReviewSubmitResult | undefined;
    try {
      answered = await send();
    } catch (reason) {
      const own = checkFailureText(language, failureOf(reason), item);
      failureNotice.current = own === null
        ? reportFailure(reason, () => void submit(given))
        : useNotices.getState().push({ kind: "failure", message: own });
      if (aiOnly) setSession((s) => (s ? { ...s, aiReviewFailed: true } : s));
    }
    setChecking(false);
    if (!answered) return;
    const outcome = answered;
    setResult(outcome);
    setSession((s) => {
      if (!s) return s;
      let queue = withItem(s.queue, outcome.item);
      if (outcome.requeue && outcome.retryExercise) queue = requeueRetry(queue, s.index, outcome.item, outcome.retryExercise);
      return { ...s, queue, answered: { ...s.answered, [outcome.evaluation]: s.answered[outcome.evaluation] + 1 } };
    });
  };

  const grade = async (outcome: ReviewOutcome) => {
    const update = await attempt(() => review.grade(item.id, outcome));
    if (!update) return;
    setGraded(outcome);
    setSession((s) => (s ? { ...s, queue: withItem(s.queue, update.item) } : s));
  };
  const reset = async () => {
    setConfirmingReset(false);
    const fresh = await attempt(() => review.reset(item.id));
    if (!fresh) return;
    notify(t("review.resetDone", { word: fresh.word }));
    setSession((s) => (s ? { ...s, queue: withItem(s.queue, fresh) } : s));
  };
  const advance = () => setSession((s) => (s ? { ...s, index: s.index + 1 } : s));
  // Records nothing: the word stays as it was and comes back in a later session.
  const skip = () => {
    setSession((s) => (s ? { ...s, index: s.index + 1, skipped: s.skipped + 1 } : s));
  };
  const last = session.index === session.queue.length - 1;
  const good = result && (result.evaluation === "correct" || result.evaluation === "acceptable");
  const feedback = result?.feedback ? feedbackText(language, result.feedback, exercise.exerciseType, exercise.guided) : null;
  const correctAnswer = result && correctAnswerText(language, exercise.exerciseType, result);
  const nextReview = comesBack
    ? t("review.nextSession")
    : comesBack === false && item.dueAt !== null ? t("review.nextDue", { date: date(item.dueAt, "dayMonth") }) : null;

  return (
    <div className="panel review-card" data-type={exercise.exerciseType}>
      <div className="review-card__top">
        <span className="review-card__type">{t(`review.type.${exercise.exerciseType}` as MessageKey)}</span>
        {exercise.guided && <span className="badge">{t("review.guided")}</span>}
        <span className="spacer" />
        <span className="muted">{t("review.progress", { done: session.index + 1, total: session.queue.length })}</span>
      </div>
      <div className="review-card__progress" aria-hidden>
        <span style={{ width: `${(100 * session.index) / session.queue.length}%` }} />
      </div>
      <p className="review-card__prompt">{promptText(language, exercise, item.word)}</p>

      {recognition ? (
        <div className="review-card__choices" role="group" aria-label={t("review.answer")}>
          {exercise.choices.map((choice, i) => {
            const chosen = answer === choice.id;
            const right = result && choice.id === exercise.wordId;
            return (
              <button
                key={choice.id}
                className={`choice${chosen ? " choice--chosen" : ""}${right ? " choice--right" : ""}${result && chosen && !right ? " choice--wrong" : ""}`}
                disabled={!!result || checking}
                onClick={() => {
                  setAnswer(choice.id);
                  void submit(choice.id);
                }}
              >
                <kbd>{i + 1}</kbd> {choice.text}
              </button>
            );
          })}
        </div>
      ) : (
        <form
          className="review-card__answer"
          onSubmit={(e) => {
            e.preventDefault();
            void submit(answer);
          }}
        >
          <textarea
            ref={field}
            className="input review-card__field"
            rows={long ? 3 : 1}
            value={answer}
            onChange={(e) => setAnswer(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter" && !e.shiftKey) {
                e.preventDefault();
                void submit(answer);
              }
            }}
            placeholder={placeholderText(language, exercise)}
            aria-label={t("review.answer")}
            readOnly={!!result}
            lang="en"
          />
          {!result && (
            <div className="review-card__buttons">
              {exercise.hint && !hintShown && (
                <button type="button" className="button button--ghost" onClick={() => setHintShown(true)}>
                  <Lightbulb size={15} /> {t("review.showHint")}
                </button>
              )}
              {offerMeaning && (
                <button ref={addMeaningButton} type="button" className="button button--ghost" data-action="add-meaning" onClick={() => onAddMeaning(item.id)}>
                  <NotebookPen size={15} /> {t("review.addMeaning")}
                </button>
              )}
              <span className="spacer" />
              {skippable && (
                <button type="button" className="button" data-action="skip" onClick={skip} disabled={checking}>
                  <SkipForward size={15} /> {t("review.skip")}
                </button>
              )}
              <button type="submit" className="button button--primary" disabled={checking || !answer.trim()}>
                {checking ? t("review.checking") : t("review.check")}
              </button>
            </div>
          )}
        </form>
      )}
      {hintShown && exercise.hint && <p className="review-card__hint"><Lightbulb size={14} /> {hintText(language, exercise.hint)}</p>}
      {recognition && !result && exercise.hint && !hintShown && (
        <button type="button" className="button button--ghost button--small review-card__hint-button" onClick={() => setHintShown(true)}>
          <Lightbulb size={14} /> {t("review.showHint")}
        </button>
      )}

      {result && (
        <div className={`feedback feedback--${result.evaluation}`} role="status">
          <p className="feedback__verdict">
            {good ? <CheckCircle2 size={18} /> : <CircleAlert size={18} />}
            {t(`review.eval.${result.evaluation}`)}
          </p>
          {feedback?.known && <p className="feedback__text">{feedback.text}</p>}
          {feedback && !feedback.known && (
            <p className="feedback__text"><span className="feedback__label">{t("review.comment")}</span> <span lang="en">{feedback.text}</span></p>
          )}
          {correctAnswer && <p className="feedback__answer">{correctAnswer}</p>}
          {result.requeue && result.retryExercise && <p className="feedback__requeue">{t("review.requeued")}</p>}
          {nextReview && <p className="muted">{nextReview}</p>}
          {session.mode === "practice" && (
            <div className="feedback__grade">
              <span className="muted">{t("review.grade")}</span>
              {GRADES.map((g) => (
                <button key={g} className={`button button--small${graded === g ? " button--on" : ""}`} onClick={() => void grade(g)} disabled={graded !== null}>
                  {t(`review.grade.${g}`)}
                </button>
              ))}
            </div>
          )}
          {confirmingReset ? (
            <Confirm
              message={t("review.resetConfirm", { word: item.word })}
              confirmLabel={t("review.reset")}
              onCancel={() => setConfirmingReset(false)}
              onConfirm={() => void reset()}
            />
          ) : (
            <div className="review-card__buttons">
              <button className="button button--ghost button--small" data-action="reset" onClick={() => setConfirmingReset(true)}>
                <RotateCcw size={14} /> {t("review.reset")}
              </button>
              <span className="spacer" />
              <button ref={next} className="button button--primary" onClick={advance}>
                {last ? t("review.finish") : t("review.next")} <ArrowRight size={15} />
              </button>
            </div>
          )}
        </div>
      )}
      <RecognitionKeys enabled={recognition && !result && !checking && !paused} count={exercise.choices.length} pick={(i) => {
        const choice = exercise.choices[i];
        setAnswer(choice.id);
        void submit(choice.id);
      }} />
    </div>
  );
}

/** The number keys choose a recognition card's options. */
function RecognitionKeys({ enabled, count, pick }: { enabled: boolean; count: number; pick: (index: number) => void }) {
  const latest = useRef(pick);
  latest.current = pick;
  useEffect(() => {
    if (!enabled) return;
    const onKey = (event: KeyboardEvent) => {
      const n = Number(event.key);
      if (Number.isInteger(n) && n >= 1 && n <= count && !event.ctrlKey && !event.altKey) latest.current(n - 1);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [enabled, count]);
  return null;
}

function Summary({ session, onAgain, onClose }: { session: Session; onAgain: () => void; onClose: () => void }) {
  const { t } = useT();
  const total = EVALUATIONS.reduce((sum, e) => sum + session.answered[e], 0);
  return (
    <div className="empty review__summary">
      <Sparkles size={36} />
      <h2>{t("review.done")}</h2>
      <p>{t("review.summary", { correct: session.answered.correct + session.answered.acceptable, total })}</p>
      <ul className="review__tally">
        {EVALUATIONS.map((e) => (
          <li key={e} className={`feedback--${e}`}>
            <strong>{session.answered[e]}</strong> {t(`review.eval.${e}`)}
          </li>
        ))}
        {session.skipped > 0 && (
          <li className="review__skipped">
            <strong>{session.skipped}</strong> {t("review.skipped")}
          </li>
        )}
      </ul>
      <div className="review__actions">
        <button className="button button--primary" onClick={onAgain}>{t("review.again")}</button>
        <button className="button" onClick={onClose}>{t("common.close")}</button>
      </div>
    </div>
  );
}
