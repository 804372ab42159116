import { KeyRound, SlidersHorizontal } from "lucide-react";
import { useEffect, useState } from "react";
import { useT } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { useStudio } from "../../stores/studio";
import { AiKeyField } from "./AiKeyField";
import { Conversation } from "./Conversation";
import { SessionRail } from "./SessionRail";
import { StartPanel } from "./StartPanel";
import { TeacherSettings } from "./TeacherSettings";
import "./studio.css";

export default function StudioScreen() {
  const { t } = useT();
  const keyMissing = useSettings((s) => s.settings !== null && !s.settings.geminiApiKey);
  const current = useStudio((s) => s.current);
  const loadSessions = useStudio((s) => s.loadSessions);
  const [profileOpen, setProfileOpen] = useState(false);
  const [keyAskedFor, setKeyAskedFor] = useState(0);

  useEffect(() => {
    void loadSessions();
  }, [loadSessions]);

  return (
    <section className="studio">
      <SessionRail />
      <div className="studio__main">
        <header className="screen__header studio__header">
          <div>
            <h1>{t("studio.title")}</h1>
            <p>{t("studio.subtitle")}</p>
          </div>
          <span className="spacer" />
          <button className={`button${profileOpen ? " button--on" : ""}`} onClick={() => setProfileOpen(!profileOpen)} aria-expanded={profileOpen}>
            <SlidersHorizontal size={15} /> {t("studio.profile")}
          </button>
        </header>
        {keyMissing && (
          <div className="studio__key-banner" role="note">
            <KeyRound size={18} />
            <div>
              <strong>{t("studio.noKeyTitle")}</strong>
              <p>{t("studio.noKeyHint")}</p>
            </div>
            <AiKeyField askedFor={keyAskedFor} />
          </div>
        )}
        <div className="studio__body">
          {current ? <Conversation session={current} onAddKey={() => setKeyAskedFor((n) => n + 1)} /> : <StartPanel />}
          {profileOpen && <TeacherSettings onClose={() => setProfileOpen(false)} />}
        </div>
      </div>
    </section>
  );
}
