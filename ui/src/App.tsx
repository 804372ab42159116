import { lazy, Suspense, useEffect } from "react";
import { Notices } from "./components/Notices";
import { Sidebar } from "./components/Sidebar";
import { TitleBar } from "./components/TitleBar";
import { UpdateNotice } from "./components/UpdateNotice";
import { listenForCloseRequests } from "./lib/closeWindow";
import { useGlobalShortcuts } from "./lib/shortcuts";
import { rememberLanguage, useLanguage } from "./i18n";
import { useTheme } from "./lib/useTheme";
import { listenForEnrichment, useDictionary } from "./stores/dictionary";
import { useAccount, watchAccount } from "./stores/account";
import { useFloating } from "./stores/floating";
import { useNav, type Screen } from "./stores/nav";
import { useSettings } from "./stores/settings";
import { usePanelPlace } from "./screens/dictionary/placement";

const screens: Record<Screen, React.LazyExoticComponent<React.ComponentType>> = {
  dashboard: lazy(() => import("./screens/dashboard/DashboardScreen")),
  notes: lazy(() => import("./screens/notes/NotesScreen")),
  reading: lazy(() => import("./screens/reading/ReadingScreen")),
  vocabulary: lazy(() => import("./screens/vocabulary/VocabularyScreen")),
  review: lazy(() => import("./screens/review/ReviewScreen")),
  studio: lazy(() => import("./screens/studio/StudioScreen")),
  backup: lazy(() => import("./screens/backup/BackupScreen")),
  account: lazy(() => import("./screens/account/AccountScreen")),
  settings: lazy(() => import("./screens/settings/SettingsScreen")),
};
const SearchPalette = lazy(() => import("./screens/search/SearchPalette"));
const FloatingWriter = lazy(() => import("./screens/notes/FloatingWriter"));
const DictionaryPanel = lazy(() => import("./screens/dictionary/DictionaryPanel"));

export function App() {
  const screen = useNav((s) => s.screen);
  const searchOpen = useNav((s) => s.searchOpen);
  const floating = useFloating((s) => s.active);
  const reduceMotion = useSettings((s) => s.settings?.reduceMotion ?? false);
  const loadSettings = useSettings((s) => s.load);
  useGlobalShortcuts();

  const checkAccount = useAccount((s) => s.check);
  useEffect(() => {
    void loadSettings();
  }, [loadSettings]);
  useEffect(() => {
    const stop = watchAccount();
    void checkAccount();
    return stop;
  }, [checkAccount]);
  useTheme(useSettings((s) => s.settings?.theme ?? "dark"));
  const language = useLanguage();
  useEffect(() => {
    document.documentElement.lang = language;
    rememberLanguage(language);
  }, [language]);
  useEffect(() => listenForEnrichment(), []);
  useEffect(() => listenForCloseRequests(), []);
  const dictionaryOpen = useDictionary((s) => s.open);
  const panelPlace = usePanelPlace(screen);

  const Current = screens[screen];
  return (
    <div className={`app${floating ? " app--floating" : ""}${reduceMotion ? " reduce-motion" : ""}`}>
      <TitleBar />
      {floating ? (
        <Suspense fallback={<div className="loading" />}>
          <FloatingWriter />
        </Suspense>
      ) : (
        <div className={`app__body${dictionaryOpen ? ` app__body--dictionary app__body--${panelPlace}` : ""}`}>
          <Sidebar />
          <main className="app__main">
            <Suspense fallback={<div className="loading" />}>
              <Current />
            </Suspense>
          </main>
          {dictionaryOpen && (
            <Suspense fallback={null}>
              <DictionaryPanel />
            </Suspense>
          )}
        </div>
      )}
      {searchOpen && (
        <Suspense fallback={null}>
          <SearchPalette />
        </Suspense>
      )}
      <UpdateNotice />
      <Notices />
    </div>
  );
}
