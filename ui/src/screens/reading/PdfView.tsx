import { getDocument, GlobalWorkerOptions, TextLayer, type PDFDocumentProxy } from "pdfjs-dist";
import type { TextContent } from "pdfjs-dist/types/src/display/api";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import { useEffect, useRef, useState } from "react";
import { t, useT } from "../../i18n";
import { reportFailure } from "../../stores/notices";

GlobalWorkerOptions.workerSrc = workerUrl;

const PAGE_WIDTH = 820;

/** Where the standard fonts are served (see vite.config.ts). */
const STANDARD_FONTS = new URL("/pdf-fonts/", document.baseURI).href;

/** The selectable text is laid out in the font the page was drawn with. The generic family pdf.js
 *  names (serif, sans-serif) has other letter widths, which put a selection beside the glyphs it
 *  covers; the drawn font is registered under the style's key, the generic family stays as the
 *  fallback while it loads. */
function inDrawnFonts(source: ReadableStream<TextContent>): ReadableStream<TextContent> {
  return source.pipeThrough(
    new TransformStream<TextContent, TextContent>({
      transform(content, output) {
        for (const [name, style] of Object.entries(content.styles)) style.fontFamily = `"${name}", ${style.fontFamily}`;
        output.enqueue(content);
      },
    }),
  );
}

export default function PdfView({ url }: { url: string }) {
  const [pdf, setPdf] = useState<PDFDocumentProxy | null>(null);

  useEffect(() => {
    // The bytes are fetched here, in one plain request: pdf.js's own range requests would need a
    // CORS preflight that the loopback media server does not answer.
    let live = true;
    let task: ReturnType<typeof getDocument> | null = null;
    fetch(url)
      .then((response) => {
        if (!response.ok) throw new Error(`the file answered ${response.status}`);
        return response.arrayBuffer();
      })
      .then((bytes) => {
        if (!live) return null;
        task = getDocument({ data: new Uint8Array(bytes), standardFontDataUrl: STANDARD_FONTS, useSystemFonts: false });
        return task.promise;
      })
      .then(
      (opened) => live && opened && setPdf(opened),
      (reason: unknown) => {
        if (live) reportFailure(t("reading.pdfFailed", { reason: reason instanceof Error ? reason.message : String(reason) }));
      },
    );
    return () => {
      live = false;
      void task?.destroy();
    };
  }, [url]);

  if (!pdf) return <p className="reading__loading">{t("reading.openingPdf")}</p>;
  return (
    <div className="pdf">
      {Array.from({ length: pdf.numPages }, (_, i) => (
        <PdfPage key={i} pdf={pdf} number={i + 1} />
      ))}
    </div>
  );
}

/** One page, drawn when it first comes near the screen. */
function PdfPage({ pdf, number }: { pdf: PDFDocumentProxy; number: number }) {
  const { t: label } = useT();
  const box = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: PAGE_WIDTH, height: PAGE_WIDTH * 1.3 });

  useEffect(() => {
    const element = box.current!;
    let cancelled = false;
    let drawn = false;
    const draw = async () => {
      drawn = true;
      const page = await pdf.getPage(number);
      const base = page.getViewport({ scale: 1 });
      const viewport = page.getViewport({ scale: PAGE_WIDTH / base.width });
      if (cancelled) return;
      setSize({ width: viewport.width, height: viewport.height });
      const ratio = window.devicePixelRatio || 1;
      const canvas = document.createElement("canvas");
      canvas.width = Math.floor(viewport.width * ratio);
      canvas.height = Math.floor(viewport.height * ratio);
      canvas.style.width = `${viewport.width}px`;
      canvas.style.height = `${viewport.height}px`;
      await page.render({ canvas, viewport, transform: ratio !== 1 ? [ratio, 0, 0, ratio, 0, 0] : undefined }).promise;
      if (cancelled) return;
      const text = document.createElement("div");
      text.className = "textLayer";
      text.dataset.block = "";
      element.replaceChildren(canvas, text);
      element.style.setProperty("--total-scale-factor", String(viewport.scale));
      await new TextLayer({ textContentSource: inDrawnFonts(page.streamTextContent() as ReadableStream<TextContent>), container: text, viewport }).render();
    };
    const observer = new IntersectionObserver(
      (entries) => {
        if (!drawn && entries.some((e) => e.isIntersecting)) {
          draw().catch((reason: unknown) => !cancelled && reportFailure(t("reading.pageFailed", { page: number, reason: String(reason) })));
        }
      },
      { rootMargin: "800px 0px" },
    );
    observer.observe(element);
    return () => {
      cancelled = true;
      observer.disconnect();
    };
  }, [pdf, number]);

  return <div className="pdf__page" ref={box} style={{ width: size.width, height: size.height }} aria-label={label("reading.page", { page: number })} />;
}
