import { Database, Eraser, RotateCcw } from "lucide-react";
import { useEffect, useState } from "react";
import { settings as settingsCommands } from "../../ipc/commands";
import { formatBytes } from "../../lib/bytes";
import type { Settings, SettingsPatch, StorageInfo } from "../../ipc/types";
import { attempt, notify } from "../../stores/notices";
import { useSettings } from "../../stores/settings";
import { useVocabulary } from "../../stores/vocabulary";
import { TARGET_LANGUAGES } from "../../components/TranslationCard";
import { useT, type MessageKey } from "../../i18n";
import { AiKeyField } from "../studio/AiKeyField";
import { Choice, NumberField, Row, Slider, TextField, Toggle } from "./controls";

export default function SettingsScreen() {
  const { t, n, language } = useT();
  const settings = useSettings((s) => s.settings);
  const update = useSettings((s) => s.update);
  const reset = useSettings((s) => s.reset);
  const load = useSettings((s) => s.load);
  const [storage, setStorage] = useState<StorageInfo | null>(null);
  const [confirmReset, setConfirmReset] = useState(false);

  useEffect(() => {
    void load();
    void attempt(settingsCommands.storageInfo).then((info) => info && setStorage(info));
    void useVocabulary.getState().loadLibrary();
  }, [load]);
  const rememberedGroup = useVocabulary((s) => s.groups.find((group) => group.id === settings?.activeVocabularyGroupId)?.name);

  if (!settings) return <section className="screen" />;
  const set = <K extends keyof SettingsPatch>(key: K) => (value: SettingsPatch[K]) => void update({ [key]: value } as SettingsPatch);
  const text = (key: keyof Settings) => (settings[key] as string | null) ?? "";

  const clearCaches = async () => {
    const info = await attempt(settingsCommands.clearCache);
    if (info) {
      setStorage(info);
      notify(t("settings.cachesCleared"));
    }
  };

  const languages = TARGET_LANGUAGES.map((code) => ({ value: code, label: t(`language.${code}` as MessageKey) }));
  return (
    <section className="screen settings">
      <header className="screen__header">
        <div>
          <h1>{t("settings.title")}</h1>
          <p>{t("settings.subtitle")}</p>
        </div>
      </header>

      <div className="settings__group">
        <h2>{t("settings.appearance")}</h2>
        <Row label={t("settings.theme")}>
          <Choice label={t("settings.theme")} value={settings.theme} onChange={set("theme")} options={[
            { value: "dark", label: t("settings.theme.dark") }, { value: "light", label: t("settings.theme.light") }, { value: "system", label: t("settings.theme.system") }]} />
        </Row>
        <Row label={t("settings.language")}>
          <Choice label={t("settings.language")} value={settings.uiLanguage} onChange={set("uiLanguage")} options={[
            { value: "en", label: "English" }, { value: "uz", label: "Oʻzbekcha" }]} />
        </Row>
        <Row label={t("settings.reduceMotion")} hint={t("settings.reduceMotion.hint")}>
          <Toggle label={t("settings.reduceMotion")} checked={settings.reduceMotion} onChange={set("reduceMotion")} />
        </Row>
      </div>

      <div className="settings__group">
        <h2>{t("settings.writing")}</h2>
        <Row label={t("settings.editorFont")}>
          <Choice label={t("settings.editorFont")} value={settings.editorFontFamily} onChange={set("editorFontFamily")} options={[
            { value: "serif", label: t("settings.font.serif") }, { value: "sans", label: t("settings.font.sans") }, { value: "mono", label: t("settings.font.mono") }]} />
        </Row>
        <Row label={t("settings.fontSize")}>
          <Slider label={t("settings.fontSize")} value={settings.editorFontSize} min={14} max={24} step={1} format={(v) => `${v} px`} onCommit={set("editorFontSize")} />
        </Row>
        <Row label={t("settings.lineHeight")}>
          <Slider label={t("settings.lineHeight")} value={settings.editorLineHeight} min={1.4} max={2.2} step={0.05} format={(v) => v.toFixed(2)} onCommit={set("editorLineHeight")} />
        </Row>
        <Row label={t("settings.pageWidth")}>
          <Choice label={t("settings.pageWidth")} value={settings.editorWidth} onChange={set("editorWidth")} options={[
            { value: "narrow", label: t("settings.width.narrow") }, { value: "comfortable", label: t("settings.width.comfortable") }, { value: "wide", label: t("settings.width.wide") }, { value: "full", label: t("settings.width.full") }]} />
        </Row>
        <Row label={t("settings.spelling")} hint={t("settings.spelling.hint")}>
          <Toggle label={t("settings.spelling")} checked={settings.spellcheckEnabled} onChange={set("spellcheckEnabled")} />
        </Row>
        <Row label={t("settings.stats")}>
          <Toggle label={t("settings.stats")} checked={settings.showEditorStats} onChange={set("showEditorStats")} />
        </Row>
        <Row label={t("settings.autosave")} hint={t("settings.autosave.hint")}>
          <NumberField label={t("settings.autosave")} value={settings.autosaveIntervalMs} min={300} max={10000} step={100} unit="ms" onCommit={set("autosaveIntervalMs")} />
        </Row>
      </div>

      <div className="settings__group">
        <h2>{t("settings.dictionary")}</h2>
        <Row label={t("settings.doubleClick")} hint={t("settings.doubleClick.hint")}>
          <Toggle label={t("settings.doubleClick")} checked={settings.lookupOnDoubleClick} onChange={set("lookupOnDoubleClick")} />
        </Row>
        <Row label={t("settings.dictionaryProvider")}>
          <Choice label={t("settings.dictionaryProvider")} value={settings.dictionaryProvider} onChange={set("dictionaryProvider")} options={[
            { value: "freeDictionary", label: "Free Dictionary" }, { value: "wiktionary", label: "Wiktionary" }]} />
        </Row>
        <Row label={t("settings.translationProvider")}>
          <Choice label={t("settings.translationProvider")} value={settings.translationProvider} onChange={set("translationProvider")} options={[
            { value: "myMemory", label: "MyMemory" }, { value: "googleWeb", label: t("settings.provider.googleWeb") }]} />
        </Row>
        <Row label={t("settings.translateInto")}>
          <Choice label={t("settings.translateInto")} value={settings.translationTargetLang} onChange={set("translationTargetLang")} options={languages} />
        </Row>
        <Row label={t("settings.autoTranslate")}>
          <Toggle label={t("settings.autoTranslate")} checked={settings.autoTranslateOnDefine} onChange={set("autoTranslateOnDefine")} />
        </Row>
        <Row label={t("settings.contactEmail")} hint={t("settings.contactEmail.hint")}>
          <TextField label={t("settings.contactEmail")} type="email" value={settings.translationContactEmail} onCommit={set("translationContactEmail")} placeholder="name@example.com" />
        </Row>
        <Row label={t("settings.cacheDays")}>
          <NumberField label={t("settings.cacheDays")} value={settings.cacheTtlDays} min={1} max={3650} unit={t("settings.unit.days")} onCommit={set("cacheTtlDays")} />
        </Row>
        <Row label={t("settings.timeout")}>
          <NumberField label={t("settings.timeout")} value={settings.requestTimeoutMs} min={2000} max={30000} step={500} unit="ms" onCommit={set("requestTimeoutMs")} />
        </Row>
      </div>

      <div className="settings__group">
        <h2>{t("settings.learning")}</h2>
        <Row label={t("settings.level")}>
          <Choice label={t("settings.level")} value={settings.learnerCefrLevel} onChange={set("learnerCefrLevel")} options={
            (["A1", "A2", "B1", "B2", "C1", "C2"] as const).map((v) => ({ value: v, label: v }))} />
        </Row>
        <Row label={t("settings.sessionSize")}>
          <Choice label={t("settings.sessionSize")} value={settings.reviewSessionSize} onChange={set("reviewSessionSize")} options={
            [5, 10, 15, 20].map((v) => ({ value: v, label: String(v) }))} />
        </Row>
        <Row label={t("settings.rememberGroup")} hint={rememberedGroup ? t("settings.rememberGroup.now", { group: rememberedGroup }) : undefined}>
          <Toggle label={t("settings.rememberGroup")} checked={settings.rememberVocabularyGroup} onChange={set("rememberVocabularyGroup")} />
        </Row>
        <Row label={t("settings.contribute")}>
          <Toggle label={t("settings.contribute")} checked={settings.contributeVocabulary} onChange={set("contributeVocabulary")} />
        </Row>
      </div>

      <div className="settings__group">
        <h2>{t("settings.about")}</h2>
        <Row label={t("settings.name")}><TextField label={t("settings.name")} value={text("learnerName")} onCommit={set("learnerName")} /></Row>
        <Row label={t("settings.age")}><NumberField label={t("settings.age")} value={settings.learnerAge} min={5} max={120} onCommit={set("learnerAge")} /></Row>
        <Row label={t("settings.interests")} hint={t("settings.interests.hint")}><TextField label={t("settings.interests")} value={text("learnerInterests")} onCommit={set("learnerInterests")} /></Row>
        <Row label={t("settings.goal")}><TextField label={t("settings.goal")} value={text("learnerGoal")} onCommit={set("learnerGoal")} placeholder={t("settings.goal.placeholder")} /></Row>
        <Row label={t("settings.aiKey")} hint={t("settings.aiKey.hint")}><AiKeyField /></Row>
      </div>

      <div className="settings__group">
        <h2>{t("settings.storage")}</h2>
        {storage && (
          <dl className="storage">
            <dt>{t("settings.version")}</dt><dd>{storage.appVersion}</dd>
            <dt>{t("settings.database")}</dt><dd className="storage__path" title={storage.databasePath}>{storage.databasePath}</dd>
            <dt>{t("settings.size")}</dt><dd>{formatBytes(storage.databaseBytes, language)}</dd>
            <dt>{t("settings.cachedAnswers")}</dt><dd>{n(storage.dictionaryCacheEntries)}</dd>
            <dt>{t("settings.cachedTranslations")}</dt><dd>{n(storage.translationCacheEntries)}</dd>
          </dl>
        )}
        <div className="settings__actions">
          <button className="button" onClick={() => void clearCaches()}>
            <Eraser size={15} /> {t("settings.clearCaches")}
          </button>
          {confirmReset ? (
            <>
              <button className="button button--danger" onClick={() => { setConfirmReset(false); void reset(); }} autoFocus>
                <RotateCcw size={15} /> {t("settings.resetConfirm")}
              </button>
              <button className="button button--ghost" onClick={() => setConfirmReset(false)}>{t("common.cancel")}</button>
            </>
          ) : (
            <button className="button button--danger" onClick={() => setConfirmReset(true)}>
              <RotateCcw size={15} /> {t("settings.reset")}
            </button>
          )}
          <span className="muted settings__note"><Database size={13} /> {t("settings.untouched")}</span>
        </div>
      </div>
    </section>
  );
}
