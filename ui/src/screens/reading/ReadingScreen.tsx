import { BookOpen, FolderOpen } from "lucide-react";
import { lazy, Suspense, useRef } from "react";
import { useReading } from "../../stores/reading";
import { SaveWordPopover } from "./SaveWordPopover";
import { TextView } from "./TextView";

// The PDF reader and its worker load only when a PDF is opened.
const PdfView = lazy(() => import("./PdfView"));

export default function ReadingScreen() {
  const { document, opening, choose } = useReading();
  const content = useRef<HTMLDivElement>(null);

  return (
    <section className="reading">
      <header className="reading__bar">
        <BookOpen size={18} className="reading__icon" />
        <h1 className="reading__title">{document?.title ?? "Reading"}</h1>
        {document && <span className="reading__path" title={document.path}>{document.path}</span>}
        <span className="spacer" />
        <button className="button" onClick={() => void choose()} disabled={opening}>
          <FolderOpen size={16} /> {opening ? "Opening…" : "Open a file"}
        </button>
      </header>
      <div className="reading__content" ref={content}>
        {!document && (
          <div className="screen--centered reading__empty">
            <div className="empty">
              <BookOpen size={36} />
              <h2>Read a PDF or a text file</h2>
              <p>Select any word while you read to keep it in your vocabulary with its sentence.</p>
              <button className="button button--primary" onClick={() => void choose()}>Open a file</button>
            </div>
          </div>
        )}
        {document?.kind === "text" && <TextView key={document.path} body={document.body} />}
        {document?.kind === "pdf" && (
          <Suspense fallback={<p className="reading__loading">Opening the PDF…</p>}>
            <PdfView key={document.path} url={document.url} />
          </Suspense>
        )}
      </div>
      {document && <SaveWordPopover container={content} />}
    </section>
  );
}
