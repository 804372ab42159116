import { BookOpen, FolderOpen } from "lucide-react";
import { lazy, Suspense, useRef } from "react";
import { useT } from "../../i18n";
import { useReading } from "../../stores/reading";
import { SaveWordPopover } from "./SaveWordPopover";
import { TextView } from "./TextView";

// The PDF reader and its worker load only when a PDF is opened.
const PdfView = lazy(() => import("./PdfView"));

export default function ReadingScreen() {
  const { t } = useT();
  const { document, opening, choose } = useReading();
  const content = useRef<HTMLDivElement>(null);

  return (
    <section className="reading">
      <header className="reading__bar">
        <BookOpen size={18} className="reading__icon" />
        <h1 className="reading__title">{document?.title ?? t("reading.title")}</h1>
        {document && <span className="reading__path" title={document.path}>{document.path}</span>}
        <span className="spacer" />
        <button className="button" onClick={() => void choose()} disabled={opening}>
          <FolderOpen size={16} /> {opening ? t("reading.opening") : t("reading.open")}
        </button>
      </header>
      <div className="reading__content" ref={content}>
        {!document && (
          <div className="screen--centered reading__empty">
            <div className="empty">
              <BookOpen size={36} />
              <h2>{t("reading.emptyTitle")}</h2>
              <p>{t("reading.emptyText")}</p>
              <button className="button button--primary" onClick={() => void choose()}>{t("reading.open")}</button>
            </div>
          </div>
        )}
        {document?.kind === "text" && <TextView key={document.path} body={document.body} />}
        {document?.kind === "pdf" && (
          <Suspense fallback={<p className="reading__loading">{t("reading.openingPdf")}</p>}>
            <PdfView key={document.path} url={document.url} />
          </Suspense>
        )}
      </div>
      {document && <SaveWordPopover container={content} />}
    </section>
  );
}
