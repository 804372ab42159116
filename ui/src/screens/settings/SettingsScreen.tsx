import { Database, Eraser, RotateCcw } from "lucide-react";
import { useEffect, useState } from "react";
import { settings as settingsCommands } from "../../ipc/commands";
import { formatBytes } from "../../lib/bytes";
import type { Settings, SettingsPatch, StorageInfo } from "../../ipc/types";
import { attempt, notify } from "../../stores/notices";
import { useSettings } from "../../stores/settings";
import { AiKeyField } from "../studio/AiKeyField";
import { Choice, NumberField, Row, Slider, TextField, Toggle } from "./controls";

const LANGUAGES = [
  { value: "uz", label: "Uzbek" }, { value: "ru", label: "Russian" }, { value: "tr", label: "Turkish" },
  { value: "kk", label: "Kazakh" }, { value: "ar", label: "Arabic" }, { value: "es", label: "Spanish" },
  { value: "fr", label: "French" }, { value: "de", label: "German" },
];

export default function SettingsScreen() {
  const settings = useSettings((s) => s.settings);
  const update = useSettings((s) => s.update);
  const reset = useSettings((s) => s.reset);
  const load = useSettings((s) => s.load);
  const [storage, setStorage] = useState<StorageInfo | null>(null);
  const [confirmReset, setConfirmReset] = useState(false);

  useEffect(() => {
    void load();
    void attempt(settingsCommands.storageInfo).then((info) => info && setStorage(info));
  }, [load]);

  if (!settings) return <section className="screen" />;
  const set = <K extends keyof SettingsPatch>(key: K) => (value: SettingsPatch[K]) => void update({ [key]: value } as SettingsPatch);
  const text = (key: keyof Settings) => (settings[key] as string | null) ?? "";

  const clearCaches = async () => {
    const info = await attempt(settingsCommands.clearCache);
    if (info) {
      setStorage(info);
      notify("Dictionary and translation caches cleared");
    }
  };

  return (
    <section className="screen settings">
      <header className="screen__header">
        <div>
          <h1>Settings</h1>
          <p>Changes are kept as soon as you make them.</p>
        </div>
      </header>

      <div className="settings__group">
        <h2>Appearance</h2>
        <Row label="Theme">
          <Choice label="Theme" value={settings.theme} onChange={set("theme")} options={[
            { value: "dark", label: "Dark" }, { value: "light", label: "Light" }, { value: "system", label: "Default (dark)" }]} />
        </Row>
        <Row label="Interface language">
          <Choice label="Interface language" value={settings.uiLanguage} onChange={set("uiLanguage")} options={[
            { value: "en", label: "English" }, { value: "uz", label: "Oʻzbekcha" }]} />
        </Row>
        <Row label="Reduce motion" hint="Turn off animations and transitions.">
          <Toggle label="Reduce motion" checked={settings.reduceMotion} onChange={set("reduceMotion")} />
        </Row>
      </div>

      <div className="settings__group">
        <h2>Writing</h2>
        <Row label="Editor font">
          <Choice label="Editor font" value={settings.editorFontFamily} onChange={set("editorFontFamily")} options={[
            { value: "serif", label: "Serif" }, { value: "sans", label: "Sans-serif" }, { value: "mono", label: "Monospace" }]} />
        </Row>
        <Row label="Font size">
          <Slider label="Font size" value={settings.editorFontSize} min={14} max={24} step={1} format={(v) => `${v} px`} onCommit={set("editorFontSize")} />
        </Row>
        <Row label="Line height">
          <Slider label="Line height" value={settings.editorLineHeight} min={1.4} max={2.2} step={0.05} format={(v) => v.toFixed(2)} onCommit={set("editorLineHeight")} />
        </Row>
        <Row label="Page width">
          <Choice label="Page width" value={settings.editorWidth} onChange={set("editorWidth")} options={[
            { value: "narrow", label: "Narrow" }, { value: "comfortable", label: "Comfortable" }, { value: "wide", label: "Wide" }, { value: "full", label: "Full width" }]} />
        </Row>
        <Row label="Check spelling" hint="Underline words the English dictionary does not know.">
          <Toggle label="Check spelling" checked={settings.spellcheckEnabled} onChange={set("spellcheckEnabled")} />
        </Row>
        <Row label="Show word and character counts">
          <Toggle label="Show word and character counts" checked={settings.showEditorStats} onChange={set("showEditorStats")} />
        </Row>
        <Row label="Autosave delay" hint="How long to wait after you stop typing before saving.">
          <NumberField label="Autosave delay" value={settings.autosaveIntervalMs} min={300} max={10000} step={100} unit="ms" onCommit={set("autosaveIntervalMs")} />
        </Row>
      </div>

      <div className="settings__group">
        <h2>Dictionary and translation</h2>
        <Row label="Look up on double-click">
          <Toggle label="Look up on double-click" checked={settings.lookupOnDoubleClick} onChange={set("lookupOnDoubleClick")} />
        </Row>
        <Row label="Dictionary">
          <Choice label="Dictionary" value={settings.dictionaryProvider} onChange={set("dictionaryProvider")} options={[
            { value: "freeDictionary", label: "Free Dictionary" }, { value: "wiktionary", label: "Wiktionary" }]} />
        </Row>
        <Row label="Translation service">
          <Choice label="Translation service" value={settings.translationProvider} onChange={set("translationProvider")} options={[
            { value: "myMemory", label: "MyMemory" }, { value: "googleWeb", label: "Google (web)" }]} />
        </Row>
        <Row label="Translate into">
          <Choice label="Translate into" value={settings.translationTargetLang} onChange={set("translationTargetLang")} options={LANGUAGES} />
        </Row>
        <Row label="Translate when looking up a word">
          <Toggle label="Translate when looking up a word" checked={settings.autoTranslateOnDefine} onChange={set("autoTranslateOnDefine")} />
        </Row>
        <Row label="Contact e-mail for translations" hint="Sent to the translation service for a larger daily allowance.">
          <TextField label="Contact e-mail for translations" type="email" value={settings.translationContactEmail} onCommit={set("translationContactEmail")} placeholder="name@example.com" />
        </Row>
        <Row label="Keep dictionary answers for">
          <NumberField label="Keep dictionary answers for" value={settings.cacheTtlDays} min={1} max={3650} unit="days" onCommit={set("cacheTtlDays")} />
        </Row>
        <Row label="Wait for online services">
          <NumberField label="Wait for online services" value={settings.requestTimeoutMs} min={2000} max={30000} step={500} unit="ms" onCommit={set("requestTimeoutMs")} />
        </Row>
      </div>

      <div className="settings__group">
        <h2>Learning</h2>
        <Row label="Your English level">
          <Choice label="Your English level" value={settings.learnerCefrLevel} onChange={set("learnerCefrLevel")} options={
            (["A1", "A2", "B1", "B2", "C1", "C2"] as const).map((v) => ({ value: v, label: v }))} />
        </Row>
        <Row label="Words per review session">
          <Choice label="Words per review session" value={settings.reviewSessionSize} onChange={set("reviewSessionSize")} options={
            [5, 10, 15, 20].map((v) => ({ value: v, label: String(v) }))} />
        </Row>
        <Row label="Remember the open vocabulary group" hint={settings.activeVocabularyGroupId ? `Now: ${settings.activeVocabularyGroupId}` : undefined}>
          <Toggle label="Remember the open vocabulary group" checked={settings.rememberVocabularyGroup} onChange={set("rememberVocabularyGroup")} />
        </Row>
        <Row label="Share learned meanings with the community">
          <Toggle label="Share learned meanings with the community" checked={settings.contributeVocabulary} onChange={set("contributeVocabulary")} />
        </Row>
      </div>

      <div className="settings__group">
        <h2>About you</h2>
        <Row label="Name"><TextField label="Name" value={text("learnerName")} onCommit={set("learnerName")} /></Row>
        <Row label="Age"><NumberField label="Age" value={settings.learnerAge} min={5} max={120} onCommit={set("learnerAge")} /></Row>
        <Row label="Interests" hint="Topics your teacher can talk about."><TextField label="Interests" value={text("learnerInterests")} onCommit={set("learnerInterests")} /></Row>
        <Row label="Goal"><TextField label="Goal" value={text("learnerGoal")} onCommit={set("learnerGoal")} placeholder="e.g. IELTS 7.0 by June" /></Row>
        <Row label="Your AI key" hint="Optional: your own key for the AI teacher."><AiKeyField /></Row>
      </div>

      <div className="settings__group">
        <h2>Storage</h2>
        {storage && (
          <dl className="storage">
            <dt>Version</dt><dd>{storage.appVersion}</dd>
            <dt>Database</dt><dd className="storage__path" title={storage.databasePath}>{storage.databasePath}</dd>
            <dt>Size on disk</dt><dd>{formatBytes(storage.databaseBytes)}</dd>
            <dt>Saved dictionary answers</dt><dd>{storage.dictionaryCacheEntries.toLocaleString("en")}</dd>
            <dt>Saved translations</dt><dd>{storage.translationCacheEntries.toLocaleString("en")}</dd>
          </dl>
        )}
        <div className="settings__actions">
          <button className="button" onClick={() => void clearCaches()}>
            <Eraser size={15} /> Clear caches
          </button>
          {confirmReset ? (
            <>
              <button className="button button--danger" onClick={() => { setConfirmReset(false); void reset(); }} autoFocus>
                <RotateCcw size={15} /> Reset everything above?
              </button>
              <button className="button button--ghost" onClick={() => setConfirmReset(false)}>Cancel</button>
            </>
          ) : (
            <button className="button button--danger" onClick={() => setConfirmReset(true)}>
              <RotateCcw size={15} /> Reset settings
            </button>
          )}
          <span className="muted settings__note"><Database size={13} /> Your notes and words are not touched.</span>
        </div>
      </div>
    </section>
  );
}
