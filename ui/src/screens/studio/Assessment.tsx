import { BookmarkPlus, Check } from "lucide-react";
import type { SpeakingError, SpeakingSessionDetail } from "../../ipc/types";
import { useT } from "../../i18n";
import { useStudio } from "../../stores/studio";
import { errorTypeLabel } from "./modes";

export function CorrectionCard({ error }: { error: SpeakingError }) {
  const { t } = useT();
  return (
    <div className="correction">
      <span className={`correction__type correction__type--${error.errorType}`}>{errorTypeLabel(error.errorType, t)}</span>
      <p><s>{error.errorText}</s> → <strong>{error.correction}</strong></p>
      {error.explanationUz && <p className="correction__why" lang="uz">{error.explanationUz}</p>}
    </div>
  );
}

/** The examiner's verdict on an ended session, with the words worth taking into the notebook. */
export function Assessment({ session }: { session: SpeakingSessionDetail }) {
  const { t } = useT();
  const addSuggestion = useStudio((s) => s.addSuggestion);
  const sessionMistakes = session.errors.filter((e) => e.messageId === null);
  const texts = [
    { key: "studio.summary" as const, value: session.summary },
    { key: "studio.strengths" as const, value: session.strengths },
    { key: "studio.improvements" as const, value: session.improvements },
  ].filter((entry) => entry.value?.trim());

  return (
    <section className="assessment" aria-label={t("studio.assessment")}>
      <header className="assessment__head">
        <h2>{t("studio.assessment")}</h2>
        {session.cefrLevel && <span className="assessment__level">{t("studio.level", { level: session.cefrLevel })}</span>}
      </header>
      {texts.map(({ key, value }) => (
        <div key={key} className="assessment__block">
          <h3>{t(key)}</h3>
          <p>{value}</p>
        </div>
      ))}
      {sessionMistakes.length > 0 && (
        <div className="assessment__block">
          <h3>{t("studio.sessionMistakes")}</h3>
          <div className="assessment__mistakes">
            {sessionMistakes.map((error) => <CorrectionCard key={error.id} error={error} />)}
          </div>
        </div>
      )}
      <div className="assessment__block">
        <h3>{t("studio.suggestions")}</h3>
        {session.suggestions.length === 0 ? (
          <p className="muted">{t("studio.noSuggestions")}</p>
        ) : (
          <ul className="suggestions">
            {session.suggestions.map((s) => (
              <li key={s.id} className="suggestion" data-word={s.word}>
                <div className="suggestion__text">
                  <strong>{s.word}</strong>
                  {s.cefr && <span className="suggestion__cefr">{s.cefr}</span>}
                  {s.reasonUz && <p lang="uz">{s.reasonUz}</p>}
                  {s.example && <p className="suggestion__example">{s.example}</p>}
                </div>
                {s.added ? (
                  <span className="suggestion__taken"><Check size={14} /> {t("studio.wordAdded")}</span>
                ) : (
                  <button className="button button--small suggestion__add" onClick={() => void addSuggestion(s)}>
                    <BookmarkPlus size={14} /> {t("studio.addWord")}
                  </button>
                )}
              </li>
            ))}
          </ul>
        )}
      </div>
      <p className="muted assessment__again">{t("studio.continueSession")}</p>
    </section>
  );
}
