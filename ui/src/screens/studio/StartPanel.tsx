import { Play } from "lucide-react";
import { useState } from "react";
import type { SpeakingMode } from "../../ipc/types";
import { useT } from "../../i18n";
import { useStudio } from "../../stores/studio";
import { MODES } from "./modes";
import { PartnerCard } from "./PartnerCard";

export function StartPanel() {
  const { t } = useT();
  const start = useStudio((s) => s.start);
  const busy = useStudio((s) => s.busy);
  const [mode, setMode] = useState<SpeakingMode>("conversation");
  const [scenario, setScenario] = useState("");

  return (
    <div className="studio-start">
      <h2>{t("studio.chooseMode")}</h2>
      <div className="studio-start__modes" role="radiogroup" aria-label={t("studio.chooseMode")}>
        {MODES.map((m) => (
          <button key={m.mode} role="radio" aria-checked={mode === m.mode} data-mode={m.mode}
            className={`mode-card${mode === m.mode ? " mode-card--on" : ""}`} onClick={() => setMode(m.mode)}>
            <strong>{t(m.label)}</strong>
            <span>{t(m.hint)}</span>
          </button>
        ))}
      </div>
      <label className="field">
        <span>{t("studio.scenario")}</span>
        <input className="input" name="scenario" value={scenario} placeholder={t("studio.scenarioPlaceholder")}
          onChange={(e) => setScenario(e.target.value)}
          onKeyDown={(e) => e.key === "Enter" && void start(mode, scenario)} />
      </label>
      <div>
        <button className="button button--primary studio-start__go" disabled={busy === "start"} onClick={() => void start(mode, scenario)}>
          <Play size={15} /> {busy === "start" ? t("studio.starting") : t("studio.start")}
        </button>
      </div>
      <PartnerCard />
    </div>
  );
}
